// zsiege/Autopilot.cpp
#include "zsiege/Autopilot.h"
#include "zsiege/KitAutopilot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "game/economy/BoxPicker.h"
#include "game/economy/FundSystem.h"
#include "game/economy/Shop.h"
#include "game/frontend/SceneChangerScript.h"
#include "game/player/FirstPersonController.h"
#include "game/services/HealthManager.h"
#include "game/weapons/ShopDetector.h"
#include "game/weapons/WeaponBase.h"
#include "game/weapons/WeaponManager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiSystem.h"

namespace {

constexpr float kSightRange = 60;       ///< metres the bot looks for zombies
constexpr float kScanRate = 40;         ///< degrees per second of looking around with nothing to face
constexpr float kReplanSeconds = 0.75f; ///< a retreat route is chosen again this often
constexpr float kCornerReached = 0.5f;  ///< metres from a route corner that count as there
constexpr float kHalfHeight = 0.9f;     ///< the player's eye-less body: root to feet, metres
constexpr float kShopStandOff = 1.8f;   ///< metres in front of a shop point the bot stands to buy
constexpr float kErrandReached = 0.6f;  ///< metres from the stand spot that count as there
constexpr double kPurchasePause = 1.0;  ///< seconds between two presses of the buy button
/// Frames between two glances at the scene (a tenth of a second at 60 frames per second): the
/// scene-wide searches and the sight lines run this often.
constexpr long long kGlanceFrames = 6;
/// Glances between two choices of an errand: shops and exits change far slower than a fight.
constexpr long long kErrandGlances = 5;

float horizontalDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool belongsTo(const SceneObject* hit, const SceneObject& owner) {
    return hit && (hit == &owner || hit->isDescendantOf(owner));
}

/// The nearest hit along a ray that is not the player himself (the eye sits inside his body).
std::optional<RaycastHit> firstHitPast(World& world, SceneObject& player, Vec3 origin, Vec3 direction, float range) {
    PhysicsWorld& physics = world.system<PhysicsWorld>();
    // The nearest hit is enough unless it is the player's own body; only then are all hits sorted.
    std::optional<RaycastHit> nearest = physics.raycast(origin, direction, range);
    if (!nearest || !belongsTo(nearest->object.get(), player)) return nearest;
    for (RaycastHit& h : physics.raycastAll(origin, direction, range))
        if (!belongsTo(h.object.get(), player)) return h;
    return std::nullopt;
}

}  // namespace

const std::string& Autopilot::labelText(World& world, Label& label) {
    // Looked up again only at a glance: a scene without the label costs no path search a frame.
    if (!label.label && m_glance) {
        SceneObject* o = world.findPath(label.path);
        label.label = Ref<TextLabel>(o ? o->getComponent<TextLabel>() : nullptr);
    }
    static const std::string none;
    TextLabel* l = label.label.get();
    return l ? l->text : none;
}

std::string Autopilot::summary() const {
    if (m_kit) return m_kit->summary();
    return fmt::format("autopilot: kills={} shots={} reloads={} purchases={} {} {} {}", kills(), m_shots, m_reloads,
                       m_purchases,
                       m_fund.empty() ? "Fund: -" : m_fund, m_level.empty() ? "Level: -" : m_level,
                       m_exp.empty() ? "Exp: -" : m_exp);
}

void Autopilot::releaseAll(World& world) {
    Input& in = world.input();
    in.setAxis("Horizontal", 0);
    in.setAxis("Vertical", 0);
    in.setAxis("mouseX", 0);
    in.setAxis("mouseY", 0);
    in.releaseButton("Fire2");
    m_path.clear();
    m_retreating = false;
    m_errandPath.clear();
}

void Autopilot::adoptPlayer(World& world, SceneObject* player) {
    // A new level makes a new player: what the last one killed stays counted.
    m_killsBanked += m_killsNow;
    m_killsNow = 0;
    m_player = Ref<SceneObject>(player);
    m_lastWeapon.reset();
    m_lastLoaded = -1;
    m_wasReloading = false;
    m_framesPlayed = 0;
    m_weapons.clear();
    if (player)
        for (WeaponBase* w : player->getComponentsInChildren<WeaponBase>(true)) m_weapons.emplace_back(w);
    m_seen.clear();
    m_chosenErrand.reset();
    releaseAll(world);
    // A thumb resting on the aim button keeps aiming, as the desktop's held right button does.
    world.input().setRepeatWhileHeld("Fire2", true);
}

void Autopilot::beforeFrame(World& world) {
    if (m_kit || KitAutopilot::plays(world)) {
        if (!m_kit) m_kit = std::make_shared<KitAutopilot>();
        m_kit->beforeFrame(world);
        return;
    }
    const bool glance = m_glance = m_frame++ % kGlanceFrames == 0;
    // A level's player lives until the level ends: the scene is searched only while there is none.
    SceneObject* player = m_player.get();
    if (!player) player = world.findWithTag("Player");
    if (player != m_player.get()) adoptPlayer(world, player);
    if (!player) return;
    // Before his first frame the labels still show the scene's placeholders.
    if (m_framesPlayed++ > 0) reportHud(world);

    int killed = 0;
    for (const Ref<WeaponBase>& w : m_weapons)
        if (WeaponBase* weapon = w.get()) killed += weapon->enemiesKilled;
    m_killsNow = killed;

    HealthManager* health = player->getComponent<HealthManager>();
    FirstPersonController* fpc = player->getComponent<FirstPersonController>();
    SceneObject* eyeObject = player->find("FirstPersonCharacter");
    if (!fpc || !eyeObject || (health && health->IsDead()) || !fpc->isActiveAndEnabled()) {
        releaseAll(world);
        return;
    }
    Transform& eye = eyeObject->transform();

    WeaponBase* weapon = nullptr;
    WeaponManager* slots = player->getComponentInChildren<WeaponManager>();
    if (slots)
        if (SceneObject* go = slots->currentWeaponObject.get(); go && go->activeInHierarchy())
            weapon = go->getComponent<WeaponBase>();

    const std::vector<Zombie>& zombies = findZombies(world, *player, eye.position(), glance);
    const Zombie* target = nullptr;
    for (const Zombie& z : zombies)
        if (z.visible && (!target || z.distance < target->distance)) target = &z;
    // Nobody in sight: face the nearest one anyway, ready for when he rounds the cover.
    const Zombie* facing = target;
    if (!facing)
        for (const Zombie& z : zombies)
            if (!facing || z.distance < facing->distance) facing = &z;

    if (glance && (m_frame / kGlanceFrames) % kErrandGlances == 0)
        m_chosenErrand = Ref<SceneObject>(chooseErrand(world, *player, weapon, slots));
    SceneObject* errand = m_chosenErrand.get();
    if (errand != m_errand.get()) {
        m_errand = Ref<SceneObject>(errand);
        m_errandPath.clear();
        if (errand) Log::debug(fmt::format("autopilot: heading for {}", errand->path()));
    }
    Shop* shop = errand ? errand->getComponent<Shop>() : nullptr;
    // A zombie in sight comes before shopping; the way out is walked while fighting (and a
    // retreat beats both).
    const bool busy = shop && target && target->distance < kSightRange / 2;
    bool arrived = false;
    // With nothing left to shoot, backing away from the zombies only leads them round the level
    // for ever (a level without a shop): the bot makes a run for the way out instead.
    const bool dry = weapon && weapon->loadedBullets <= 0 && weapon->bulletsLeft <= 0;
    if (errand && !shop && dry) {
        m_retreating = false;
        m_path.clear();
        arrived = walkTo(world, *player, standSpot(*errand));
    } else if (errand && !busy) {
        walk(world, *player, zombies);
        if (!m_retreating) arrived = walkTo(world, *player, standSpot(*errand));
    } else {
        walk(world, *player, zombies);
    }
    if (arrived && shop) {
        // Face the shop point level, so the detector's ray meets it, and buy once its offer shows.
        Zombie sign{errand, errand->transform().position(), 0, true};
        sign.aimPoint.y = eye.position().y;
        turnToward(world, *fpc, *player, eye, &sign);
        fightWith(world, *player, weapon, eye, nullptr);
        const std::string& offer = labelText(world, m_shopLabel);
        const double now = world.clock().unscaledTimePrecise();
        if (now >= m_nextPurchaseAt && offer.rfind(shop->title, 0) == 0) {
            world.input().tapButton("Ammo");
            m_nextPurchaseAt = now + kPurchasePause;
            ++m_purchases;
            Log::debug(fmt::format("autopilot: buying {} with {}", shop->title, labelText(world, m_fundLabel)));
        }
        return;
    }
    turnToward(world, *fpc, *player, eye, facing);
    fightWith(world, *player, weapon, eye, target);
}

SceneObject* Autopilot::chooseErrand(World& world, SceneObject& player, WeaponBase* weapon, WeaponManager* slots) {
    SceneObject* exit = nullptr;
    world.findComponents(m_changerScratch);
    for (SceneChangerScript* changer : m_changerScratch)
        if (changer->isActiveAndEnabled()) exit = &changer->object();
    // A gate still standing may be in the way out: its box comes first.
    if (exit) {
        world.findComponents(m_boxScratch);
        for (BoxPicker* box : m_boxScratch)
            if (box->isActiveAndEnabled() && box->gate) exit = &box->object();
    }
    FundSystem* funds = player.getComponent<FundSystem>();
    if (!funds || !weapon || !slots) return exit;
    const int fund = funds->GetFund();
    const Weapon inHand = slots->currentWeapon;
    SceneObject* ammo = nullptr;
    SceneObject* firearm = nullptr;
    int firearmPrice = 0;
    SceneObject* upgrade = nullptr;
    int upgradePrice = 0;
    world.findComponents(m_shopScratch);
    for (Shop* s : m_shopScratch) {
        if (!s->isActiveAndEnabled() || s->object().tag != "Shop") continue;
        switch (s->shopType) {
            case ShopType::AMMO: ammo = &s->object(); break;
            case ShopType::WEAPON_MP5K:
            case ShopType::WEAPON_AKM:
            case ShopType::WEAPON_M870: {
                const Weapon w = s->shopType == ShopType::WEAPON_MP5K ? Weapon::MP5K
                                 : s->shopType == ShopType::WEAPON_AKM ? Weapon::AKM
                                                                       : Weapon::M870;
                if (slots->HasWeapon(w) || slots->primaryWeapon != Weapon::None) break;
                // The dearest one it can pay for.
                if (s->price <= fund && (!firearm || s->price > firearmPrice)) {
                    firearm = &s->object();
                    firearmPrice = s->price;
                }
                break;
            }
            case ShopType::UPGRADE_DAMAGE:
            case ShopType::UPGRADE_RECOIL:
            case ShopType::UPGRADE_RELOAD: {
                const int level = s->shopType == ShopType::UPGRADE_DAMAGE   ? weapon->upgradeDamage
                                  : s->shopType == ShopType::UPGRADE_RECOIL ? weapon->upgradeRecoil
                                                                            : weapon->upgradeReload;
                if (level >= 10) break;
                const int price = ShopDetector::GetUpgradePrice(inHand, level);
                if (!upgrade || price < upgradePrice) {
                    upgrade = &s->object();
                    upgradePrice = price;
                }
                break;
            }
            default: break;
        }
    }
    const int ammoPrice = ShopDetector::GetAmmoPrice(inHand);
    // What can be paid for is bought before leaving through an open exit.
    if (ammo && weapon->bulletsLeft < weapon->bulletsPerMag && fund >= ammoPrice) return ammo;
    if (firearm) return firearm;
    // Upgrades only while the reserve will not need a refill soon, or with that refill still paid
    // for. In 64 bits: a magazine or a price from data can be near the top of an int.
    const bool reserveFine = weapon->bulletsLeft >= 2LL * weapon->bulletsPerMag;
    if (upgrade && fund >= static_cast<long long>(upgradePrice) + (reserveFine ? 0 : ammoPrice)) return upgrade;
    return exit;
}

Vec3 Autopilot::standSpot(SceneObject& errand) {
    const Transform& t = errand.transform();
    if (!errand.getComponent<Shop>()) return t.position();
    Vec3 ahead = t.forward();
    ahead.y = 0;
    return t.position() + ahead.normalized() * kShopStandOff;
}

bool Autopilot::walkTo(World& world, SceneObject& player, Vec3 goal) {
    Input& in = world.input();
    const Vec3 pos = player.transform().position();
    const Vec3 feet = pos - Vec3{0, kHalfHeight, 0};
    if (horizontalDistance(goal, feet) < kErrandReached) {
        in.setAxis("Horizontal", 0);
        in.setAxis("Vertical", 0);
        m_errandPath.clear();
        return true;
    }
    const double now = world.clock().unscaledTimePrecise();
    if (m_errandPath.empty() || now >= m_errandReplanAt) {
        NavMesh& nav = world.system<NavMesh>();
        m_errandReplanAt = now + kReplanSeconds;
        m_errandPath.clear();
        if (auto spot = nav.samplePosition(goal - Vec3{0, goal.y - feet.y, 0}, 2.0f)) {
            std::vector<Vec3> path = nav.findPath(feet, *spot);
            if (path.size() >= 2) m_errandPath.assign(path.begin() + 1, path.end());
        }
        // Off the mesh (or no route): straight at it.
        if (m_errandPath.empty()) m_errandPath.push_back(goal);
    }
    while (m_errandPath.size() > 1 && horizontalDistance(m_errandPath.front(), feet) < kCornerReached)
        m_errandPath.erase(m_errandPath.begin());
    Vec3 dir = m_errandPath.front() - feet;
    if (m_errandPath.size() == 1) dir = goal - feet;
    dir.y = 0;
    if (dir.sqrMagnitude() < 1e-8f) return false;
    dir = dir.normalized();
    const Transform& body = player.transform();
    in.setAxis("Horizontal", dot(dir, body.right()));
    in.setAxis("Vertical", dot(dir, body.forward()));
    return false;
}

const std::vector<Autopilot::Zombie>& Autopilot::findZombies(World& world, SceneObject& player, Vec3 eye, bool glance) {
    if (glance) {
        m_seen.clear();
        world.findComponents(m_healthScratch);
        for (HealthManager* h : m_healthScratch) {
            // Forwarding holders (heads and limbs) belong to a main holder that is listed itself.
            if (h->referer.get() || h->IsDead()) continue;
            SceneObject& o = h->object();
            if (belongsTo(&o, player)) continue;
            m_seen.push_back({Ref<SceneObject>(&o), Ref<HealthManager>(h), Ref<Collider>(o.getComponent<Collider>()), false});
        }
    }
    std::vector<Zombie>& out = m_zombies;
    out.clear();
    for (Seen& s : m_seen) {
        SceneObject* o = s.object.get();
        HealthManager* h = s.health.get();
        if (!o || !h || h->IsDead()) continue;
        Vec3 aim = o->transform().position();
        // The middle of the body: the shape's centre (capsules and boxes are symmetric about it).
        if (Collider* c = s.collider.get(); c && c->isActiveAndEnabled() && !c->isTrigger) aim = c->shapePosition();
        const float d = distance(aim, eye);
        if (d > kSightRange) {
            s.visible = false;
            continue;
        }
        if (glance) {
            auto hit = firstHitPast(world, player, eye, aim - eye, d + 0.5f);
            s.visible = hit && belongsTo(hit->object.get(), *o);
        }
        out.push_back({o, aim, d, s.visible});
    }
    return out;
}

void Autopilot::turnToward(World& world, FirstPersonController& fpc, SceneObject& player, Transform& eye,
                           const Zombie* target) {
    Input& in = world.input();
    const float dt = world.frameTime;
    MouseLook& look = fpc.mouseLook;
    const float yaw = player.transform().eulerAngles().y;
    float pitch = eye.localEulerAngles().x;
    if (pitch > 180) pitch -= 360;
    float wantYaw = yaw + kScanRate * dt;
    float wantPitch = 0;
    if (target) {
        const Vec3 to = target->aimPoint - eye.position();
        wantYaw = std::atan2(to.x, to.z) * kRad2Deg;
        // Positive pitch looks down.
        wantPitch = -std::atan2(to.y, std::hypot(to.x, to.z)) * kRad2Deg;
    }
    const float maxStep = maxTurnRate * dt;
    // Half the remaining angle each frame, no faster than a thumb can swipe.
    const float stepYaw = clamp(deltaAngle(yaw, wantYaw) * 0.5f, -maxStep, maxStep);
    const float stepPitch = clamp((wantPitch - pitch) * 0.5f, -maxStep, maxStep);
    in.setAxis("mouseX", look.xSensitivity != 0 ? stepYaw / look.xSensitivity : 0);
    // The view also takes this frame's recoil kick upward: pull down against it.
    in.setAxis("mouseY", look.ySensitivity != 0 ? -(stepPitch + look.recoil) / look.ySensitivity : 0);
}

void Autopilot::fightWith(World& world, SceneObject& player, WeaponBase* weapon, Transform& eye, const Zombie* target) {
    Input& in = world.input();
    if (weapon != m_lastWeapon.get()) {
        m_lastWeapon = Ref<WeaponBase>(weapon);
        m_lastLoaded = weapon ? weapon->loadedBullets : -1;
        m_wasReloading = weapon && weapon->IsReloading();
    }
    if (!weapon) {
        in.releaseButton("Fire2");
        return;
    }
    if (weapon->loadedBullets < m_lastLoaded) m_shots += m_lastLoaded - weapon->loadedBullets;
    m_lastLoaded = weapon->loadedBullets;
    if (weapon->IsReloading() && !m_wasReloading) {
        ++m_reloads;
        Log::debug(fmt::format("autopilot: reloading {} at {} / {}", weapon->weaponName, weapon->loadedBullets,
                               weapon->bulletsLeft));
    }
    m_wasReloading = weapon->IsReloading();

    bool onTarget = false;
    if (target) {
        const Vec3 to = target->aimPoint - eye.position();
        onTarget = angle(eye.forward(), to) < aimCone;
    }
    in.setButton("Fire2", onTarget && !weapon->IsReloading());

    const bool ready = weapon->IsEnabled() && !weapon->IsReloading() && weapon->FireTimer() >= weapon->fireRate;
    // The sight line along the crosshair only matters when a shot could be fired now.
    bool underCrosshair = false;
    if (target && ready && weapon->loadedBullets > 0) {
        auto hit = firstHitPast(world, player, eye.position(), eye.forward(), kSightRange);
        underCrosshair = hit && belongsTo(hit->object.get(), *target->object);
    }
    if (underCrosshair) {
        in.tapButton("Shoot");
        return;
    }
    const bool empty = weapon->loadedBullets <= 0;
    // With nobody in sight a person also tops up a magazine that is running low.
    const bool low = !target && 3LL * weapon->loadedBullets < weapon->bulletsPerMag;
    if ((empty || low) && weapon->bulletsLeft > 0 && !weapon->IsReloading()) in.tapButton("Reload");
}

void Autopilot::walk(World& world, SceneObject& player, const std::vector<Zombie>& zombies) {
    Input& in = world.input();
    const Vec3 pos = player.transform().position();
    const Vec3 feet = pos - Vec3{0, kHalfHeight, 0};
    float nearest = std::numeric_limits<float>::infinity();
    for (const Zombie& z : zombies) nearest = std::min(nearest, horizontalDistance(z.object->transform().position(), pos));
    const double now = world.clock().unscaledTimePrecise();
    // Some slack before standing again, so the bot does not stop and start at the edge.
    if (nearest < tooClose) {
        if (!m_retreating || now >= m_replanAt || m_path.empty()) {
            planRetreat(world, feet, zombies);
            m_replanAt = now + kReplanSeconds;
        }
        m_retreating = true;
    } else if (nearest > tooClose + 2) {
        m_retreating = false;
        m_path.clear();
    }
    while (!m_path.empty() && horizontalDistance(m_path.front(), feet) < kCornerReached) m_path.erase(m_path.begin());
    Vec3 dir;
    if (m_retreating && !m_path.empty()) {
        dir = m_path.front() - feet;
    } else if (m_retreating) {
        // Nowhere on the mesh to go: sidestep the nearest zombie.
        for (const Zombie& z : zombies)
            if (horizontalDistance(z.object->transform().position(), pos) <= nearest + 1e-3f) {
                const Vec3 away = pos - z.object->transform().position();
                dir = {away.z, 0, -away.x};
            }
    }
    dir.y = 0;
    if (dir.sqrMagnitude() < 1e-8f) {
        in.setAxis("Horizontal", 0);
        in.setAxis("Vertical", 0);
        return;
    }
    dir = dir.normalized();
    const Transform& body = player.transform();
    in.setAxis("Horizontal", dot(dir, body.right()));
    in.setAxis("Vertical", dot(dir, body.forward()));
}

bool Autopilot::planRetreat(World& world, Vec3 feet, const std::vector<Zombie>& zombies) {
    NavMesh& nav = world.system<NavMesh>();
    m_path.clear();
    float bestScore = -std::numeric_limits<float>::infinity();
    for (float radius : {5.0f, 9.0f}) {
        for (int i = 0; i < 16; ++i) {
            const float a = float(i) * 22.5f * kDeg2Rad;
            auto spot = nav.samplePosition(feet + Vec3{std::sin(a), 0, std::cos(a)} * radius, 1.5f);
            if (!spot) continue;
            bool complete = false;
            std::vector<Vec3> path = nav.findPath(feet, *spot, &complete);
            if (path.size() < 2 || !complete) continue;
            float length = 0;
            for (std::size_t k = 1; k < path.size(); ++k) length += distance(path[k - 1], path[k]);
            if (length > radius * 1.8f) continue;  // around a wall: not a way out
            // Safest: far from every zombie at the end and along the way.
            float atEnd = std::numeric_limits<float>::infinity();
            float onTheWay = std::numeric_limits<float>::infinity();
            for (const Zombie& z : zombies) {
                const Vec3 zp = z.object->transform().position();
                atEnd = std::min(atEnd, horizontalDistance(zp, *spot));
                for (const Vec3& c : path) onTheWay = std::min(onTheWay, horizontalDistance(zp, c));
            }
            const float score = atEnd + 0.5f * onTheWay - 0.1f * length;
            if (score > bestScore) {
                bestScore = score;
                m_path.assign(path.begin() + 1, path.end());
            }
        }
    }
    return !m_path.empty();
}

namespace {
// One log line per line of text: a label's line breaks are written as "\n" (appended to `out`).
void appendOneLine(std::string& out, const std::string& text) {
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
}
std::string oneLine(const std::string& text) {
    std::string out;
    appendOneLine(out, text);
    return out;
}
}  // namespace

void Autopilot::reportScreen(World& world) {
    // What a person would read: the countdown label and the texts of the GUI pass (exit hints).
    // Read every frame, written to the log only when it changes: compared in place, without copies.
    const std::string& countdown = labelText(world, m_countdownLabel);
    if (countdown != m_countdown) {
        m_countdown = countdown;
        if (!countdown.empty()) Log::debug(fmt::format("autopilot: reads \"{}\"", oneLine(countdown)));
    }
    std::string& gui = m_guiScratch;
    gui.clear();
    if (UiSystem* ui = world.findSystem<UiSystem>())
        for (const auto& cmd : ui->gui().lastFrameRecord())
            if (!cmd.text.empty()) {
                if (!gui.empty()) gui += " | ";
                appendOneLine(gui, cmd.text);
            }
    if (gui != m_guiText) {
        m_guiText = gui;
        if (!gui.empty()) Log::debug(fmt::format("autopilot: reads on screen \"{}\"", gui));
    }
}

void Autopilot::reportHud(World& world) {
    reportScreen(world);
    const std::string& fund = labelText(world, m_fundLabel);
    const std::string& level = labelText(world, m_levelLabel);
    const std::string& exp = labelText(world, m_expLabel);
    if (fund == m_fund && level == m_level && exp == m_exp) return;
    if (!m_level.empty() && level != m_level && !level.empty())
        Log::debug(fmt::format("autopilot: level up: {}", level));
    m_fund = fund;
    m_level = level;
    m_exp = exp;
    Log::debug(fmt::format("autopilot: {} | {} | {}", m_fund, m_level, m_exp));
}

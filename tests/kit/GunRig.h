// tests/kit/GunRig.h — a player (or a non-player character) holding kit firearms with weapon views,
// built from a template so that every reference is set before the components wake up.
//
//   Player (PlayerCharacter, AmmoBackpack)
//     Camera (Camera, PlayerCamera) / SecondCamera (Camera)
//       Holder (WeaponHolder)
//         Gun (Firearms, AudioSource) / Pivot / Model (FirstPersonWeaponSway, AnimationPlayer) / Muzzle
//         Spare (Firearms) — only when asked for
#pragma once
#include <nlohmann/json.hpp>

#include "kit/Firearms.h"
#include "kit/FirstPersonWeaponSway.h"
#include "platform/render/Camera.h"
#include "shooter/AmmoBackpack.h"
#include "shooter/FPSController.h"
#include "shooter/HudWeaponDisplay.h"
#include "shooter/PlayerCamera.h"
#include "shooter/Projectile.h"
#include "shooter/WeaponHolder.h"
#include "tests/kit/KitWorld.h"

struct GunRigOptions {
    nlohmann::json gun = nlohmann::json::object();    ///< Firearms fields on top of the defaults here
    nlohmann::json view = nlohmann::json::object();   ///< FirstPersonWeaponSway fields
    nlohmann::json manager = nlohmann::json::object();
    std::vector<int> reserves{100};
    bool npc = false;          ///< a non-player character holds it (no camera, no manager)
    bool spare = false;        ///< a second firearm (no view) in the manager
    /// The second firearm has a view of its own with these fields (null: no view). Being later in
    /// the holder, its view is enabled after the gun's, until the manager switches it off at start.
    nlohmann::json spareView = nullptr;
    bool secondCamera = true;
    bool withView = true;
};

class GunRig {
public:
    KitWorld w;
    SceneObject* player = nullptr;
    Fieldcraft::Firearms* gun = nullptr;
    Fieldcraft::Firearms* spare = nullptr;
    Fieldcraft::FirstPersonWeaponSway* view = nullptr;
    WeaponHolder* manager = nullptr;
    AmmoBackpack* pack = nullptr;
    PlayerCamera* cam = nullptr;
    HudWeaponDisplay* hud = nullptr;
    TemplateRef bullet;

    explicit GunRig(const GunRigOptions& o = {}) {
        using nlohmann::json;
        std::string error;
        bullet = Template::fromJson(w.assets, {{"name", "Bullet"}, {"components", {{{"type", "Projectile"}, {"speed", 0.01}, {"lifetime", 30}}}}},
                                    "bullet", error);
        const std::string holderPath = o.npc ? "" : "Camera/Holder/";
        json gunFields = {{"type", "Firearms"}, {"weaponName", "Gun"}, {"projectileOuter", holderPath + "Gun/Pivot/Model/Muzzle"}};
        gunFields.update(o.gun);
        json viewFields = {{"type", "FirstPersonWeaponSway"},
                           {"fireClip", {{"name", "fire"}, {"length", 0.1}}},
                           {"reloadClip", {{"name", "reload"}, {"length", 0.5}}},
                           {"pivotPosition", {0, 0, 0.1}},
                           {"zoomPos", {0, -0.1, 0.3}}};
        viewFields.update(o.view);
        json model = {{"name", "Model"},
                      {"components", {{{"type", "AnimationPlayer"}, {"playAutomatically", false},
                                       {"clips", {{{"name", "fire"}, {"length", 0.1}}, {{"name", "reload"}, {"length", 0.5}}}}}}},
                      {"children", {{{"name", "Muzzle"}, {"position", {0, 0, 0.5}}}}}};
        if (o.withView) model["components"].push_back(viewFields);
        json gunObj = {{"name", "Gun"},
                       {"components", {gunFields, {{"type", "AudioSource"}, {"playOnAwake", false}}}},
                       {"children", {{{"name", "Pivot"}, {"position", {0.2, -0.2, 0.4}}, {"children", {model}}}}}};
        json root;
        if (o.npc) {
            root = {{"name", "Npc"}, {"components", {{{"type", "NonPlayerCharacter"}}}}, {"children", {gunObj}}};
        } else {
            json weapons = {holderPath + "Gun"};
            json holderKids = {gunObj};
            if (o.spare && o.spareView.is_null()) {
                weapons.push_back(holderPath + "Spare");
                holderKids.push_back({{"name", "Spare"},
                                      {"components", {{{"type", "Firearms"}, {"weaponName", "Spare"}, {"projectileOuter", holderPath + "Spare"}}}}});
            } else if (o.spare) {
                weapons.push_back(holderPath + "Spare");
                json spareObj = gunObj;
                spareObj["name"] = "Spare";
                spareObj["components"][0]["weaponName"] = "Spare";
                spareObj["components"][0]["projectileOuter"] = holderPath + "Spare/Pivot/Model/Muzzle";
                json& spareModel = spareObj["children"][0]["children"][0];
                json spareViewFields = viewFields;
                spareViewFields.update(o.spareView);
                spareModel["components"] = json::array({model["components"][0], spareViewFields});
                holderKids.push_back(spareObj);
            }
            json managerFields = {{"type", "WeaponsManager"}, {"weapons", weapons}};
            managerFields.update(o.manager);
            json camKids = {{{"name", "Holder"}, {"components", {managerFields}}, {"children", holderKids}}};
            json camComps = {{{"type", "Camera"}, {"fieldOfView", 60}}, {{"type", "PlayerCamera"}}};
            if (o.secondCamera) {
                camKids.push_back({{"name", "SecondCamera"}, {"components", {{{"type", "Camera"}, {"fieldOfView", 50}}}}});
                camComps[1]["secondCamera"] = "Camera/SecondCamera";
            }
            root = {{"name", "Player"},
                    {"components", {{{"type", "PlayerCharacter"}}, {{"type", "AmmoBackpack"}, {"ammo", o.reserves}}}},
                    {"children", {{{"name", "Camera"}, {"position", {0, 0.7, 0}}, {"components", camComps}, {"children", camKids}}}}};
        }
        auto t = Template::fromJson(w.assets, root, "rig", error);
        if (!t) throw std::runtime_error(error);
        SceneObject& hudObj = w.create("HUD");
        hud = &hudObj.add<HudWeaponDisplay>();
        player = &w.instantiate(*t, Vec3{}, Quat::identity());
        gun = player->find(holderPath + "Gun")->getComponent<Fieldcraft::Firearms>();
        for (auto& slot : gun->projectiles) slot.projectileObject = bullet;
        if (o.withView) view = player->find(holderPath + "Gun/Pivot/Model")->getComponent<Fieldcraft::FirstPersonWeaponSway>();
        if (o.spare) spare = player->find(holderPath + "Spare")->getComponent<Fieldcraft::Firearms>();
        manager = player->getComponentInChildren<WeaponHolder>(true);
        pack = player->getComponent<AmmoBackpack>();
        cam = player->getComponentInChildren<PlayerCamera>(true);
        w.step();
        // Let a drop-in at start finish before the test begins.
        for (int i = 0; i < 600 && viewState().isChanging; ++i) w.step();
    }
    /// The world's published movement and weapon view state.
    PlayerMotion& motion() { return FPSController::motion(w); }
    Fieldcraft::WeaponViewState& viewState() { return Fieldcraft::FirstPersonWeaponSway::state(w); }
    /// Projectiles alive now.
    std::vector<Projectile*> projectiles() { return w.findComponents<Projectile>(); }
};

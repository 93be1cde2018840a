// platform/render/FigurePose.cpp
#include "platform/render/FigurePose.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NumberField.h"
#include "platform/render/RenderSystem.h"

// Turns an animator's state and a falling number field into draw matrices for procedurally posed
// figures. Figures join and leave the RenderSystem's list as they are enabled and disabled; update
// walks that list, maps the state's name to an action, asks figureFrame for angles and offsets,
// and stores a matrix for the object of each mesh in the figure. worldMatrix and actionOf answer
// from what the last update left, so update has to run before them. Hit times and last values
// persist between updates in m_tracked, while m_posed is rebuilt each time.
void FigurePose::describe(TypeBuilder<FigurePose>& t) {
    t.name("FigurePose")
        .field("animator", &FigurePose::animator)
        .field("body", &FigurePose::body)
        .field("head", &FigurePose::head)
        .field("leftArm", &FigurePose::leftArm)
        .field("rightArm", &FigurePose::rightArm)
        .field("footHeight", &FigurePose::footHeight)
        .field("hitComponent", &FigurePose::hitComponent)
        .field("hitField", &FigurePose::hitField)
        .field("hitDuration", &FigurePose::hitDuration);
}
ZS_COMPONENT(FigurePose);

void FigurePose::onEnable() { world().system<RenderSystem>().add(*this); }
void FigurePose::onDisable() { world().system<RenderSystem>().remove(*this); }

namespace {

constexpr float kTau = 6.2831853f;

// Eases 0..1 with zero slope at both ends: 0.25 gives 0.0625 * 2.5 = 0.15625. Input outside the
// range is held at 0 or 1.
float smooth01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3 - 2 * x);
}

/// Piecewise-linear curve through (t, value) keys, t ascending.
float keyed(float t, std::initializer_list<std::pair<float, float>> keys) {
    // The first key is read unconditionally, so the list needs at least one.
    auto it = keys.begin();
    if (t <= it->first) return it->second;
    for (auto prev = it++; it != keys.end(); prev = it++)
        if (t <= it->first) {
            // The blend between two keys is eased, so the motion slows at each key: for the
            // attack's arms t = 0.15 gives k = 0.5 and -115 degrees, halfway from -80 to -150. The
            // floor on the divisor keeps two keys at the same t from dividing by zero.
            const float k = (t - prev->first) / std::max(it->first - prev->first, 1e-6f);
            return prev->second + (it->second - prev->second) * smooth01(k);
        }
    return (keys.end() - 1)->second;
}

}  // namespace

FigureAction figureActionOf(const std::string& s) {
    if (s == "Walk" || s == "Run" || s == "Chase") return FigureAction::Walk;
    if (s == "Attack") return FigureAction::Attack;
    if (s == "Dead" || s == "Death" || s == "Die") return FigureAction::Dead;
    if (s == "Hit") return FigureAction::Hit;
    return FigureAction::Idle;
}

FigureFrame figureFrame(FigureAction action, float phase, float seconds, float hit) {
    FigureFrame f{};
    // The phase also counts whole loops, so just its fraction drives the swing: 2.25 gives cycle
    // 0.25 and s = 1, which puts the walking arms at -66 and -94 degrees.
    const float cycle = phase - std::floor(phase);
    const float s = std::sin(cycle * kTau);
    // Arms turn about x: negative raises them forward (down turns towards +z).
    switch (action) {
        case FigureAction::Idle:
            f.leftArm.eulerDegrees = {-70 + 4 * s, 0, 0};
            f.rightArm.eulerDegrees = {-70 - 4 * s, 0, 0};
            f.head.eulerDegrees = {6, 0, 5 * s};
            break;
        case FigureAction::Walk:
            f.leftArm.eulerDegrees = {-80 + 14 * s, 0, -4};
            f.rightArm.eulerDegrees = {-80 - 14 * s, 0, 4};
            f.body.eulerDegrees = {8, 0, 5 * s};
            // The absolute value lifts the body twice per cycle, 3 cm at cycle 0.25 and again at
            // 0.75.
            f.body.offset = {0, 0.03f * std::abs(s), 0};
            f.head.eulerDegrees = {10, 0, -8 * s};
            break;
        case FigureAction::Attack: {
            // A whole phase of 1 or more has a zero fraction and is read as the strike's end, not
            // its start: 0 stays 0, 1 becomes 1, 1.4 becomes 0.4.
            const float t = std::clamp(cycle > 0 || phase < 1 ? cycle : 1.0f, 0.0f, 1.0f);
            const float arms = keyed(t, {{0, -80}, {0.3f, -150}, {0.55f, -30}, {1, -80}});
            f.leftArm.eulerDegrees = {arms, 0, -6};
            f.rightArm.eulerDegrees = {arms, 0, 6};
            f.body.eulerDegrees = {keyed(t, {{0, 5}, {0.3f, -8}, {0.55f, 22}, {1, 5}}), 0, 0};
            f.head.eulerDegrees = {keyed(t, {{0, 5}, {0.55f, 20}, {1, 5}}), 0, 0};
            break;
        }
        // No pose of its own: the flinch below is added from `hit`, over whichever action is
        // passed.
        case FigureAction::Hit:
            break;
        case FigureAction::Dead: {
            // Complete after 0.7 s and held from then on; at 0.35 s fall is 0.5, so the figure is
            // tipped 44 degrees and raised 0.16 m.
            const float fall = smooth01(seconds / 0.7f);
            f.whole.eulerDegrees = {-88 * fall, 0, 0};  // falls on its back
            f.whole.offset = {0, 0.32f * fall, 0};
            f.leftArm.eulerDegrees = {-170 * fall, 0, -25 * fall};
            f.rightArm.eulerDegrees = {-170 * fall, 0, 25 * fall};
            f.head.eulerDegrees = {-20 * fall, 0, 0};
            break;
        }
    }
    if (hit > 0 && action != FigureAction::Dead) {
        // A flinch over whatever it was doing: thrown back, head snapped, arms up.
        const float k = std::sin(std::clamp(hit, 0.0f, 1.0f) * 3.14159265f * 0.5f);
        f.body.eulerDegrees.x -= 22 * k;
        f.head.eulerDegrees.x -= 30 * k;
        f.leftArm.eulerDegrees.z -= 25 * k;
        f.rightArm.eulerDegrees.z += 25 * k;
    }
    return f;
}

namespace {

/// Rotation of `turn` about `pivot`, then its offset (all in the figure's space).
Mat4 turnAbout(const PartTurn& turn, Vec3 pivot) {
    // Applied right to left: the pivot goes to the origin, the rotation happens there, then the
    // point returns with the offset added. The pivot itself moves by the offset alone.
    return Mat4::translate(pivot + turn.offset) * Mat4::rotate(Quat::euler(turn.eulerDegrees)) * Mat4::translate(-pivot);
}


}  // namespace

void FigurePoser::update(World& world) {
    m_posed.clear();
    for (auto& [_, t] : m_tracked) t.seen = false;
    const RenderSystem* rs = world.findSystem<RenderSystem>();
    // The old poses are already cleared here, so without a render system objects are drawn at
    // their own transforms.
    if (!rs) return;
    const double now = world.clock().timePrecise();
    for (FigurePose* fig : rs->figures()) {
        if (!fig->isActiveAndEnabled()) continue;
        Tracked& tr = m_tracked[fig];
        tr.seen = true;
        FigureAction action = FigureAction::Idle;
        float phase = 0, seconds = 0;
        if (Animator* a = fig->animator.get()) {
            if (a->isInTransition() && !a->nextStateName().empty()) {
                // Fading into a state: show where it is going (a death must not wait for the fade).
                action = figureActionOf(a->nextStateName());
            } else {
                action = figureActionOf(a->currentStateName());
                phase = a->normalizedTime();
                seconds = a->stateTime();
            }
        }
        if (!fig->hitComponent.empty()) {
            double value = 0;
            if (readNumberField(fig->object(), fig->hitComponent, fig->hitField, tr.source, value)) {
                // The first reading just sets the baseline, so a new figure does not flinch. A
                // drop from 100 to 80 stamps the time; a rise to 95 stamps nothing but becomes the
                // value the next drop is measured from.
                if (tr.hasValue && value < tr.lastValue) tr.hitAt = now;
                tr.lastValue = value;
                tr.hasValue = true;
            }
        }
        // Runs from 1 at the hit down to 0: with a duration of 0.3, 0.1 s after the hit leaves
        // about 0.67. The initial hitAt lies so far back that it reads as 0.
        const float hitLeft =
            fig->hitDuration > 0 ? float(1.0 - std::clamp((now - tr.hitAt) / fig->hitDuration, 0.0, 1.0)) : 0.0f;
        // Hit is what gets reported; figureFrame still receives the underlying action, so a
        // walking figure keeps walking under its flinch.
        tr.action = hitLeft > 0 && action != FigureAction::Dead ? FigureAction::Hit : action;
        const FigureFrame frame = figureFrame(action, phase, seconds, hitLeft);

        const Mat4 rootW = fig->transform().localToWorldMatrix();
        const Mat4 rootInv = rootW.inverse();
        const Mat4 whole = rootW * turnAbout(frame.whole, {0, fig->footHeight, 0});
        // Everything of the figure falls with it; each part's subtree then turns about the part.
        for (MeshRenderer* mr : fig->object().getComponentsInChildren<MeshRenderer>())
            m_posed[&mr->object()] = whole * rootInv * mr->transform().localToWorldMatrix();
        // These entries overwrite the ones the loop above stored. A mesh under two of the parts
        // keeps the matrix of the later one in this order; the turns do not add up.
        const std::pair<SceneObject*, const PartTurn*> parts[] = {{fig->body.get(), &frame.body},
                                                                  {fig->head.get(), &frame.head},
                                                                  {fig->leftArm.get(), &frame.leftArm},
                                                                  {fig->rightArm.get(), &frame.rightArm}};
        for (auto [part, turn] : parts) {
            if (!part) continue;
            // The part's world position is brought into the figure's space, where turnAbout works;
            // rootInv in m does the same for the meshes before whole returns them to the world.
            const Vec3 pivot = rootInv.multiplyPoint3x4(part->transform().position());
            const Mat4 m = whole * turnAbout(*turn, pivot) * rootInv;
            for (MeshRenderer* mr : part->getComponentsInChildren<MeshRenderer>())
                m_posed[&mr->object()] = m * mr->transform().localToWorldMatrix();
        }
    }
    // Figures gone since the last frame leave no state behind.
    for (auto it = m_tracked.begin(); it != m_tracked.end();) it = it->second.seen ? std::next(it) : m_tracked.erase(it);
}

Mat4 FigurePoser::worldMatrix(const SceneObject& object) const {
    auto it = m_posed.find(&object);
    return it != m_posed.end() ? it->second : object.transform().localToWorldMatrix();
}

FigureAction FigurePoser::actionOf(const FigurePose& figure) const {
    auto it = m_tracked.find(&figure);
    return it == m_tracked.end() ? FigureAction::Idle : it->second.action;
}

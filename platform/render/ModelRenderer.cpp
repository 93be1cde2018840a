// platform/render/ModelRenderer.cpp
#include "platform/render/ModelRenderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationPlayer.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/SkeletalPose.h"
#include "platform/core/Asset.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/render/ModelAsset.h"
#include "platform/render/NumberField.h"
#include "platform/render/RenderSystem.h"

namespace {

/// "Run" covers this many times the walk's stride speed at rate 1 (the content's two gaits).
constexpr float kRunStrideFactor = 3.0f;
/// Above this many times the stride speed a walking figure runs, when its model has a run.
constexpr float kRunAbove = 2.0f;
/// How strongly a hit clip takes over the pose at its peak.
constexpr float kHitWeight = 0.85f;

// Each step can be undone (a shift folded in by xor, a multiply by an odd constant), so two
// different inputs never give the same result. Zero stays zero. The callers take a small remainder
// of it, which needs the low bits to depend on the whole input.
std::uint32_t mixBits(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}


}  // namespace

// What bind() works out and updatePose() then reads and advances. A new file replaces the whole
// struct, so motion, hits and the fall start afresh; a new controller or player only rebuilds the
// clip tables, and the gait carries on.
struct ModelRenderer::State {
    std::string file;                     ///< what was bound
    std::shared_ptr<ModelAsset> model;    ///< the real model, or the placeholder
    bool placeholder = false;
    const AnimatorController* controller = nullptr;
    // An entry is -1 only where deadStates is true at the same index; bind() refuses any other
    // state without a clip.
    std::vector<int> stateClips;          ///< per controller state: clip index, or -1
    std::vector<bool> deadStates;         ///< per controller state: falls with a death clip
    const AnimationPlayer* player = nullptr;
    std::size_t playerClipCount = 0;
    std::vector<int> playerClips;         ///< per player clip: the model's clip index
    int walk = -1, run = -1, hitFront = -1, hitBack = -1, deathForward = -1, deathBackward = -1;

    // Ground speed, for the walk's rate.
    bool hasPosition = false;
    Vec3 lastPosition;
    double lastTime = 0;
    float groundSpeed = 0;
    // Grows without wrapping and is reduced by the clip's length when read.
    double gaitTime = 0;  ///< seconds of walk clip played at the measured rate
    bool running = false;

    // Hits and the fall.
    Ref<Component> hitSource;
    // False until the first reading, which only sets the level that later ones are compared with.
    bool hasValue = false;
    double lastValue = 0;
    double hitAt = -1e9;
    int hitClip = -1;
    // Picked once when a fall begins and kept until the figure is no longer dying, so a moving eye
    // cannot flip the fall halfway.
    int deathClip = -1;

    // Twelve floats per bone, sized by bind(); updatePose() writes into it through a bare pointer.
    std::vector<float> palette;
    struct Mixed {
        int clip;
        float weight;
        float seconds;
    };
    // The clips of the last updatePose() in mixing order. The weights need not add up to one: a
    // hit is added without scaling down the others.
    std::vector<Mixed> mixed;
};

// The destructor is defined in this file because unique_ptr can only delete State where the struct
// is complete.
ModelRenderer::ModelRenderer() : m_state(std::make_unique<State>()) {}
ModelRenderer::~ModelRenderer() = default;

void ModelRenderer::describe(TypeBuilder<ModelRenderer>& t) {
    t.name("ModelRenderer")
        .field("model", &ModelRenderer::model)
        .field("variants", &ModelRenderer::variants)
        .field("animator", &ModelRenderer::animator)
        .field("castShadows", &ModelRenderer::castShadows)
        .field("offset", &ModelRenderer::offset)
        .field("rotation", &ModelRenderer::rotation)
        .field("scale", &ModelRenderer::scale)
        .field("strideSpeed", &ModelRenderer::strideSpeed)
        .field("hitComponent", &ModelRenderer::hitComponent)
        .field("hitField", &ModelRenderer::hitField)
        .field("placeholderSize", &ModelRenderer::placeholderSize)
        .field("player", &ModelRenderer::player);
}
ZS_COMPONENT(ModelRenderer);

void ModelRenderer::onEnable() { world().system<RenderSystem>().add(*this); }
void ModelRenderer::onDisable() { world().system<RenderSystem>().remove(*this); }

// Variants, when there are any, take the place of `model`. The same handle and the same number of
// variants give the same pick on every call, so bind() does not see a new file each time; changing
// the number can change the pick.
const std::string& ModelRenderer::chosenFile() const {
    if (variants.empty()) return model;
    // The object's identity, not the world's generator: the run's random sequence stays as it is.
    const Handle h = object().handle();
    return variants[mixBits(h.index * 2654435761u + h.generation) % variants.size()];
}

const ModelAsset* ModelRenderer::drawn() const { return m_state->model.get(); }
std::shared_ptr<const ModelAsset> ModelRenderer::drawnShared() const { return m_state->model; }
bool ModelRenderer::isPlaceholder() const { return m_state->placeholder; }
const std::vector<float>& ModelRenderer::palette() const { return m_state->palette; }
bool ModelRenderer::inDeathPose() const { return m_state->deathClip >= 0; }

std::vector<ModelRenderer::MixedClip> ModelRenderer::lastClips() const {
    std::vector<MixedClip> out;
    if (!m_state->model) return out;
    for (const auto& m : m_state->mixed) out.push_back({m_state->model->clips[std::size_t(m.clip)].name, m.weight, m.seconds});
    return out;
}

// Works in two stages: load the file if it is not the one held, then translate the controller's
// states and the player's clips into clip indices of that model. Either stage can end in the
// placeholder with `error` set; on success `error` is left as it was.
void ModelRenderer::bind(Assets* assets, std::string& error) {
    State& s = *m_state;
    const std::string& file = chosenFile();
    Animator* anim = animator.get();
    const AnimatorController* controller = anim ? anim->boundController() : nullptr;
    const AnimationPlayer* clipPlayer = player.get();
    const std::size_t playerClipCount = clipPlayer ? clipPlayer->clips.size() : 0;
    // A placeholder counts as bound for as long as the file stays the same, so a failed load is
    // not tried again on each call, and a changed controller or player does not retry it either.
    if (s.model && s.file == file &&
        (s.placeholder || (s.controller == controller && s.player == clipPlayer && s.playerClipCount == playerClipCount)))
        return;

    auto fallBack = [&](const std::string& what) {
        error = what;
        s.model = ModelAsset::placeholder(placeholderSize);
        s.placeholder = true;
        s.palette.assign(12 * s.model->skeleton.bones.size(), 0.0f);
        s.stateClips.clear();
        s.playerClips.clear();
    };
    if (s.file != file || !s.model || s.placeholder) {
        s = State{};
        s.file = file;
        std::string why;
        std::shared_ptr<ModelAsset> m;
        if (file.empty())
            why = fmt::format("{}: ModelRenderer names no model", object().path());
        else if (!assets)
            why = fmt::format("{}: no assets to load it from", file);
        else
            m = assets->load<ModelAsset>(file, why);
        if (!m) {
            // Assets' own refusals ("no such file") name the path already.
            fallBack(why.rfind(file, 0) == 0 ? why : fmt::format("{}: {}", file, why));
            return;
        }
        s.model = std::move(m);
        s.placeholder = false;
        const ModelAsset& md = *s.model;
        // A clip the model lacks gives a negative index, which updatePose() tests before using any
        // of these.
        s.walk = md.clipIndex("Walk");
        s.run = md.clipIndex("Run");
        s.hitFront = md.clipIndex("HitFront");
        s.hitBack = md.clipIndex("HitBack");
        s.deathForward = md.clipIndex("DeathForward");
        s.deathBackward = md.clipIndex("DeathBackward");
    }
    s.controller = controller;
    s.stateClips.clear();
    s.deadStates.clear();
    if (controller) {
        const ModelAsset& md = *s.model;
        // A state that names no clip is looked up by its own name.
        for (const AnimatorState& st : controller->states) {
            const std::string& name = st.clip.empty() ? st.name : st.clip;
            int clip = md.clipIndex(name);
            // A "Dead" state without a clip of that name is accepted if the model has at least one
            // death clip; updatePose() chooses which one when the fall starts.
            const bool dead = clip < 0 && name == "Dead" && (s.deathForward >= 0 || s.deathBackward >= 0);
            // One state without a clip turns the whole model into the placeholder, and the message
            // names the state.
            if (clip < 0 && !dead) {
                const std::string path = s.file;
                fallBack(fmt::format("{}: no clip '{}' for the state '{}' of {}", path, name, st.name,
                                     controller->path.empty() ? "its animator" : controller->path));
                s.file = path;
                return;
            }
            s.stateClips.push_back(clip);
            s.deadStates.push_back(dead);
        }
    }
    s.player = clipPlayer;
    s.playerClipCount = playerClipCount;
    s.playerClips.clear();
    if (clipPlayer) {
        // playerClips[k] belongs to clips[k], so the order must be kept and no entry skipped.
        for (const AnimationClipInfo& info : clipPlayer->clips) {
            const int clip = s.model->clipIndex(info.name);
            if (clip < 0) {
                const std::string path = s.file;
                fallBack(fmt::format("{}: no clip '{}' for the animation player of {}", path, info.name, object().path()));
                s.file = path;
                return;
            }
            s.playerClips.push_back(clip);
        }
    }
    s.palette.assign(12 * s.model->skeleton.bones.size(), 0.0f);
}

// Leaves the finished local pose in `a`; `b` is scratch for whatever is being blended in. The
// layers go on in order: rest, controller states, player clips, hit. The palette tables must come
// from bind() for the current model.
void ModelRenderer::updatePose(double now, Vec3 eye, LocalPose& a, LocalPose& b, std::vector<Mat4>& matrices) {
    State& s = *m_state;
    if (!s.model) return;
    const ModelAsset& md = *s.model;
    const Mat4 placement = Mat4::trs(offset, Quat::euler(rotation), scale);
    s.mixed.clear();
    a.setRest(md.skeleton);
    if (s.placeholder) {
        modelSpaceMatrices(md.skeleton, a, matrices);
        bonePalette(md.skeleton, matrices, placement, s.palette.data());
        return;
    }

    // Ground speed from the object's own motion, smoothed over about a tenth of a second.
    const Transform& tr = transform();
    const Vec3 pos = tr.position();
    // The first call, a repeated time or a clock that went back gives 0, which leaves the speed
    // and the gait untouched and avoids a division by zero.
    const float dt = s.hasPosition ? float(std::max(0.0, now - s.lastTime)) : 0.0f;
    if (s.hasPosition && dt > 0) {
        const Vec3 d = pos - s.lastPosition;
        // Height is left out, so falling or riding a lift does not drive the walk.
        const float speed = std::sqrt(d.x * d.x + d.z * d.z) / dt;
        // With dt 0.02 the factor is 0.2, so a jump from rest to speed 3 shows as 0.6 after one
        // update. From 0.1 seconds up the factor is 1 and the measured speed is taken as it is.
        const float k = std::min(1.0f, dt / 0.1f);
        s.groundSpeed += (speed - s.groundSpeed) * k;
    }
    s.hasPosition = true;
    s.lastPosition = pos;
    s.lastTime = now;
    const Vec3 toEye = eye - pos;
    // The eye's height is dropped; an eye straight above gives 0 and counts as in front.
    const bool eyeInFront = dot(tr.forward(), Vec3{toEye.x, 0, toEye.z}) >= 0;

    Animator* anim = animator.get();
    const AnimatorController* ctl = anim ? anim->boundController() : nullptr;
    int cur = -1, next = -1;
    float curTime = 0, nextTime = 0, fade = 0;
    // State indices mean something only for the controller that bind() translated. With another
    // one both stay -1 and no state clip is played.
    if (anim && ctl == s.controller && ctl) {
        cur = anim->currentStateIndex();
        next = anim->nextStateIndex();
        curTime = anim->currentStateTime();
        nextTime = anim->nextStateTime();
        fade = anim->transitionWeight();
    }
    auto stateValid = [&](int st) { return st >= 0 && std::size_t(st) < s.stateClips.size(); };
    // A transition into a dead state already counts, so the death clip is known before the fade
    // samples it.
    const bool dying = (stateValid(cur) && s.deadStates[std::size_t(cur)]) ||
                       (stateValid(next) && s.deadStates[std::size_t(next)]);
    if (!dying) {
        s.deathClip = -1;
    } else if (s.deathClip < 0) {
        // Shot from the front it falls on its back; one in three falls forward anyway, by identity.
        const Handle h = object().handle();
        // A different multiplier from chosenFile()'s, so the hash here is not the one that picks
        // the variant.
        const bool twist = mixBits(h.index * 747796405u + h.generation) % 3 == 0;
        // Unequal means backward: seen from the front without the twist, or from behind with it.
        const bool backward = eyeInFront != twist;
        s.deathClip = backward ? (s.deathBackward >= 0 ? s.deathBackward : s.deathForward)
                               : (s.deathForward >= 0 ? s.deathForward : s.deathBackward);
    }

    // The clip and its time for a controller state.
    auto clipTime = [&](int st, float seconds, int& clip) -> float {
        const AnimatorState& state = ctl->states[std::size_t(st)];
        // Relies on deathClip having been settled above, before this is called.
        clip = s.deadStates[std::size_t(st)] ? s.deathClip : s.stateClips[std::size_t(st)];
        if (clip < 0) return 0;
        const SkeletalClip& c = md.clips[std::size_t(clip)];
        if (s.deadStates[std::size_t(st)]) return std::min(seconds, c.length);  // holds the last pose
        if (state.loop && strideSpeed > 0 && clip == s.walk && s.walk >= 0) {
            // The gait follows the ground: the clip advances by the distance the object covers.
            if (s.run >= 0 && s.groundSpeed > kRunAbove * strideSpeed) {
                clip = s.run;
                return float(std::fmod(s.gaitTime, double(md.clips[std::size_t(s.run)].length)));
            }
            return float(std::fmod(s.gaitTime, double(std::max(c.length, 1e-3f))));
        }
        // The state's length is stretched onto the clip's: 5 seconds into a looping state of
        // length 2 is 2.5 turns, so 0.5 of the cycle, or 0.6 seconds into a clip of 1.2. A state
        // that does not loop stops at the clip's end.
        float n = seconds / std::max(state.length, 1e-6f);
        n = state.loop ? n - std::floor(n) : std::clamp(n, 0.0f, 1.0f);
        return n * c.length;
    };
    // Must run before the states are sampled, since clipTime reads gaitTime.
    if (strideSpeed > 0 && dt > 0) {
        const bool run = s.run >= 0 && s.groundSpeed > kRunAbove * strideSpeed;
        // Switching gait keeps the phase within the cycle, so the feet stay in step.
        if (run != s.running && s.walk >= 0) {
            const double from = run ? md.clips[std::size_t(s.walk)].length : md.clips[std::size_t(s.run)].length;
            const double to = run ? md.clips[std::size_t(s.run)].length : md.clips[std::size_t(s.walk)].length;
            // With a walk of 1.2 seconds and a run of 0.8, a gaitTime of 3.0 is 0.6 into the walk,
            // half a cycle, and becomes 0.4, half of the run.
            s.gaitTime = std::fmod(s.gaitTime, std::max(from, 1e-3)) / std::max(from, 1e-3) * to;
            s.running = run;
        }
        // At a stride speed of 1.5 and a ground speed of 3.6 the figure runs (above 3.0); the
        // run's natural speed is 4.5, so the clip advances at 0.8 of its rate.
        const float natural = strideSpeed * (run ? kRunStrideFactor : 1.0f);
        // A figure that has all but stopped (its speed still easing off) stands on its feet.
        const float speed = s.groundSpeed < 0.05f ? 0.0f : s.groundSpeed;
        s.gaitTime += double(dt) * double(speed / natural);
    }

    if (stateValid(cur)) {
        int clip;
        const float t = clipTime(cur, curTime, clip);
        if (clip >= 0) {
            sampleClip(md.clips[std::size_t(clip)], t, a);
            s.mixed.push_back({clip, 1 - (stateValid(next) ? fade : 0.0f), t});
        }
        if (stateValid(next) && fade > 0) {
            int nclip;
            const float nt = clipTime(next, nextTime, nclip);
            if (nclip >= 0) {
                // `b` may still hold an earlier pose, so it goes back to rest before the next
                // state's clip is sampled.
                b.setRest(md.skeleton);
                sampleClip(md.clips[std::size_t(nclip)], nt, b);
                blendPoses(a, b, fade);
                s.mixed.push_back({nclip, fade, nt});
            }
        }
    }

    // The player's clips, mixed by their weights; what their weights leave short of one stays at
    // the pose underneath (a reload fading in from an idle gun starts from the gun at rest).
    const AnimationPlayer* clipPlayer = player.get();
    // If the player or its number of clips changed since bind(), the indices may not match, so its
    // clips are left out until it is bound again.
    if (clipPlayer && clipPlayer == s.player && clipPlayer->clips.size() == s.playerClips.size()) {
        float total = 0;
        bool any = false;
        // Shares b's storage, which the state fade above has finished with; the hit below may
        // reuse it only after the last blend with `under`.
        LocalPose& under = b;
        for (std::size_t k = 0; k < s.playerClips.size(); ++k) {
            const AnimationClipInfo& info = clipPlayer->clips[k];
            if (!clipPlayer->isPlaying(info.name)) continue;
            const float w = std::clamp(clipPlayer->weight(info.name), 0.0f, 1.0f);
            if (w <= 0) continue;
            const int clip = s.playerClips[k];
            const SkeletalClip& c = md.clips[std::size_t(clip)];
            float n = clipPlayer->time(info.name) / std::max(info.length, 1e-6f);
            n = info.loop ? n - std::floor(n) : std::clamp(n, 0.0f, 1.0f);
            const float t = n * c.length;
            if (!any) {
                // Keep what lies underneath for the weights that fall short of one.
                under = a;
                // Goes in at full strength whatever its weight; the shortfall is made up after the
                // loop.
                sampleClip(c, t, a);
                any = true;
            } else {
                LocalPose one = under;
                sampleClip(c, t, one);
                // Keeps a running average. Weights 0.3 and 0.1 give a factor of 0.25 here, so
                // shares of 0.75 and 0.25; the blend after the loop then gives 0.6 to the pose
                // underneath, leaving 0.3 and 0.1.
                blendPoses(a, one, w / (total + w));
            }
            total += w;
            s.mixed.push_back({clip, w, t});
        }
        if (any && total < 1) blendPoses(a, under, 1 - total);
    }

    // A hit plays over whatever the figure does, but never over its fall.
    if (!hitComponent.empty()) {
        double value = 0;
        if (readNumberField(object(), hitComponent, hitField, s.hitSource, value)) {
            // Only a drop in the value is a hit, and a new one restarts the clip. The value is
            // recorded while dying too, so a loss during the fall does not set off a hit
            // afterwards.
            if (s.hasValue && value < s.lastValue && !dying) {
                s.hitAt = now;
                s.hitClip = eyeInFront ? (s.hitFront >= 0 ? s.hitFront : s.hitBack)
                                       : (s.hitBack >= 0 ? s.hitBack : s.hitFront);
            }
            s.lastValue = value;
            s.hasValue = true;
        }
    }
    if (s.hitClip >= 0 && !dying) {
        const SkeletalClip& hit = md.clips[std::size_t(s.hitClip)];
        const float t = float(now - s.hitAt);
        if (t >= 0 && t < hit.length) {
            // Half a sine wave: nothing at either end, so the hit neither starts nor stops with a
            // jump, and 0.85 halfway. In a clip of 0.4 seconds the weight at 0.1 is about 0.6.
            const float w = kHitWeight * std::sin(3.14159265f * t / std::max(hit.length, 1e-3f));
            b.setRest(md.skeleton);
            sampleClip(hit, t, b);
            blendPoses(a, b, w);
            s.mixed.push_back({s.hitClip, w, t});
        } else {
            s.hitClip = -1;
        }
    }

    // Comes after every blend, because the layers mix local poses and the matrices are derived
    // from the final one.
    modelSpaceMatrices(md.skeleton, a, matrices);
    bonePalette(md.skeleton, matrices, placement, s.palette.data());
}

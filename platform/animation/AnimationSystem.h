// platform/animation/AnimationSystem.h — advances the live animators and animation players in the
// frame's animate phase, on scaled time, and reports animation events nothing handles.
#pragma once
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"

class Animator;
class AnimationPlayer;

class AnimationSystem : public WorldSystem {
public:
    explicit AnimationSystem(World& world) : WorldSystem(world) {}

    /// Components join in onEnable and leave in onDisable; only live ones are here.
    void add(Animator& animator);
    void remove(Animator& animator);
    void add(AnimationPlayer& player);
    void remove(AnimationPlayer& player);
    std::size_t animatorCount() const { return m_animators.count(); }
    std::size_t playerCount() const { return m_players.count(); }

    /// Every animator, then every player, advances by `deltaTime` seconds of scaled time; a frame
    /// of 0 (time scale 0) leaves them all as they are.
    void animate(float deltaTime) override;
    /// Checks every animator of the scene, also those on inactive objects, for unhandled events.
    void sceneLoaded() override;

    /// Writes the warning the first time `key` is seen in this world; true when it was written.
    bool warnOnce(const std::string& key, std::string_view line);

private:
    // Members in the order they joined. A member leaving during the pass leaves a hole that is
    // closed after the pass, so the pass never skips or repeats anyone.
    template <class T>
    struct Members {
        std::vector<Ref<T>> items;
        std::size_t live = 0;
        bool iterating = false;
        bool holes = false;
        void add(T& t, std::size_t& slot);
        void remove(std::size_t& slot);
        /// Closes the holes; `slotOf(T&)` gives a member's slot field to renumber it.
        template <class SlotOf>
        void compact(SlotOf slotOf);
        std::size_t count() const { return live; }
    };

    Members<Animator> m_animators;
    Members<AnimationPlayer> m_players;
    std::set<std::string> m_warned;
};

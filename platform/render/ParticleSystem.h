// platform/render/ParticleSystem.h — an effect of short-lived particles (muzzle flash, smoke, blood,
// ricochet). Headless runs keep its timing only: whether it plays and emits, and how long its last
// particles live; the window draws the particles themselves.
//
// A cycle lasts `duration` seconds of scaled game time, during which particles are emitted; each
// lives `startLifetime` seconds. A looping system repeats the cycle until stopped; a one-shot one
// stops playing when its last particle dies, `duration + startLifetime` after it started.
// Time advances after the frame's late updates, before anything is drawn.
#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec.h"

template <class T>
class TypeBuilder;

class ParticleSystem : public Component {
public:
    static void describe(TypeBuilder<ParticleSystem>& t);

    /// Seconds of one emission cycle.
    float duration = 5;
    bool looping = true;
    /// Plays by itself when it is created (before its first update) and whenever it is enabled again.
    bool playOnAwake = true;
    /// Seconds each particle lives (one constant value).
    float startLifetime = 5;
    /// Particles per second while emitting.
    float emissionRate = 10;
    /// Drawing: metres per second, metres, tint.
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white();
    /// Drawing: while it emits, the effect lights what is around it as a point light of its
    /// colour × `lightIntensity` reaching `lightRange` metres (a muzzle flash); 0 for none.
    float lightIntensity = 0;
    float lightRange = 6;
    /// Drawing: the particles fly on along the line from the main camera through the effect as it
    /// was when first drawn, instead of along its forward axis (blood sprays follow the shot).
    bool alongView = false;

    /// Starts playing from the cycle's beginning; does nothing while already playing.
    void play();
    /// Stops emitting and playing; particles already out live out their lifetime.
    void stop();
    /// Stops, removes every particle and plays again from the beginning.
    void restart();
    /// Removes every particle at once (a stopped system is then no longer alive).
    void clear() { m_linger = 0; }

    /// Playing: started and, for a one-shot system, its last particle not yet dead.
    bool isPlaying() const { return m_playing; }
    /// Emitting new particles: playing and within the cycle (always, when looping).
    bool isEmitting() const;
    /// Playing, or stopped with particles still alive.
    bool isAlive() const { return m_playing || m_linger > 0; }
    /// Seconds since it started playing (scaled game time).
    float time() const { return m_time; }

    /// Advances the simulation (the render system calls this each frame with the scaled frame time).
    void advance(float deltaTime);

protected:
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    bool m_playing = false;
    bool m_started = false;
    float m_time = 0;
    float m_linger = 0;  ///< seconds left for the particles of a stopped system
};

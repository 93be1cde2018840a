// platform/time/Clock.h — frame time for one world, driven only by the frame loop.
//
// Game code never reads a wall clock: the host hands each frame its real duration and the clock
// derives scaled time, the physics step and the smoothed frame time from it. A headless host uses
// a fixed frame duration so that a run is reproducible.
#pragma once
#include <cstdint>

class Clock {
public:
    /// Seconds of scaled time since the world started (at the start of this frame).
    float time() const { return static_cast<float>(m_time); }
    double timePrecise() const { return m_time; }
    /// Seconds of scaled time this frame took; fixedDeltaTime while a physics step runs.
    float deltaTime() const { return m_inFixedStep ? m_fixedDeltaTime : m_deltaTime; }
    /// Running average of deltaTime; exactly 0 while the time scale is 0.
    float smoothDeltaTime() const { return m_smoothDeltaTime; }
    /// Seconds of scaled time per physics step (0.02 by default).
    float fixedDeltaTime() const { return m_fixedDeltaTime; }
    void setFixedDeltaTime(float seconds);
    /// Scaled time of the physics step being run (or of the last one).
    float fixedTime() const { return static_cast<float>(m_fixedTime); }

    /// Multiplier of real time into game time; 0 freezes scaled waits and physics.
    float timeScale() const { return m_timeScale; }
    void setTimeScale(float scale);

    /// Seconds of real (unscaled) time since the world started, and this frame's share.
    float unscaledTime() const { return static_cast<float>(m_unscaledTime); }
    double unscaledTimePrecise() const { return m_unscaledTime; }
    float unscaledDeltaTime() const { return m_unscaledDeltaTime; }

    /// Frames begun so far (the first frame is number 1 while it runs).
    std::int64_t frameCount() const { return m_frameCount; }

    /// Longest real frame the clock accepts, in seconds; longer ones are cut to it.
    float maximumDeltaTime = 1.0f / 3.0f;

    // ---- frame driver ----
    /// Starts a frame that took `realSeconds` of real time.
    void beginFrame(float realSeconds);
    /// True while another physics step is due; advances fixedTime when it answers true.
    bool nextFixedStep();
    void setInFixedStep(bool v) { m_inFixedStep = v; }
    bool inFixedStep() const { return m_inFixedStep; }

private:
    double m_time = 0;
    double m_fixedTime = 0;
    double m_unscaledTime = 0;
    float m_deltaTime = 0;
    float m_unscaledDeltaTime = 0;
    float m_smoothDeltaTime = 0;
    float m_fixedDeltaTime = 0.02f;
    float m_timeScale = 1;
    std::int64_t m_frameCount = 0;
    bool m_inFixedStep = false;
    bool m_smoothPrimed = false;
};

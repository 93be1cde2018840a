// platform/ads/SimulatedPlacementAds.cpp
#include "platform/ads/SimulatedPlacementAds.h"

#include <utility>

#include "platform/ads/AdsSystem.h"

// Answers placement-ad calls from a script instead of a network. Each of initialize, load and show
// takes its scripted outcome at the moment of the call, then posts a closure to the AdsSystem that
// makes the checks, changes the State and calls the listener. The closures hold the State weakly,
// so once it is gone they return without calling a listener. A successful run goes initialize,
// load, show: load needs the initialized flag, and show needs the placement in the loaded set and
// uses it up.
SimulatedPlacementAds::SimulatedPlacementAds(AdsSystem& system)
    : m_system(system), m_state(std::make_shared<State>()) {}

SimulatedPlacementAds::~SimulatedPlacementAds() = default;

bool SimulatedPlacementAds::isSupported() const { return m_system.script().placementSupported; }

void SimulatedPlacementAds::initialize(const std::string& gameId, bool testMode,
                                       PlacementInitializationListener listener) {
    // The outcome is taken when the call is made, not when the answer is delivered, and also when
    // an empty identifier will be refused below.
    const bool ok = m_system.script().placementInit.take();
    std::weak_ptr<State> weak = m_state;
    m_system.post(
        [weak, gameId, testMode, ok, listener = std::move(listener)] {
            auto s = weak.lock();
            if (!s) return;
            if (gameId.empty()) {
                if (listener.onInitializationFailed)
                    listener.onInitializationFailed(PlacementInitializationError::INVALID_ARGUMENT,
                                                    "the game identifier is empty");
                return;
            }
            if (!ok) {
                if (listener.onInitializationFailed)
                    listener.onInitializationFailed(PlacementInitializationError::INTERNAL_ERROR,
                                                    "the simulated network refused the game");
                return;
            }
            // Set before the listener runs, so isInitialized and gameId already give the new
            // values inside it. The refusals above return earlier and leave the values of a
            // previous success in place.
            s->initialized = true;
            s->gameId = gameId;
            s->testMode = testMode;
            if (listener.onInitializationComplete) listener.onInitializationComplete();
        },
        m_system.script().latencySeconds);
}

void SimulatedPlacementAds::load(const std::string& placementId, PlacementLoadListener listener) {
    const bool fills = m_system.script().placement.take();
    std::weak_ptr<State> weak = m_state;
    m_system.post(
        [weak, placementId, fills, listener = std::move(listener)] {
            auto s = weak.lock();
            if (!s) return;
            auto fail = [&](PlacementLoadError e, const char* message) {
                if (listener.onAdFailedToLoad) listener.onAdFailedToLoad(placementId, e, message);
            };
            // Checked on delivery, so a load requested while initialisation is still queued
            // succeeds if that answer runs first.
            if (!s->initialized) return fail(PlacementLoadError::INITIALIZE_FAILED, "the SDK is not initialized");
            if (placementId.empty()) return fail(PlacementLoadError::INVALID_ARGUMENT, "the placement identifier is empty");
            if (!fills) return fail(PlacementLoadError::NO_FILL, "no ad is available for this placement");
            // A set holds one entry however often the placement is loaded, so two loads still
            // allow only one showing.
            s->loaded.insert(placementId);
            if (listener.onAdLoaded) listener.onAdLoaded(placementId);
        },
        m_system.script().latencySeconds);
}

void SimulatedPlacementAds::show(const std::string& placementId, PlacementShowListener listener) {
    std::weak_ptr<State> weak = m_state;
    const bool plays = m_system.script().placementShow.take();
    const double latency = m_system.script().latencySeconds;
    AdsSystem* system = &m_system;
    // The latency is not passed to this post but to the inner one, so it lies between the start
    // and the completion.
    m_system.post([weak, placementId, plays, latency, system, listener = std::move(listener)] {
        auto s = weak.lock();
        if (!s) return;
        auto fail = [&](PlacementShowError e, const char* message) {
            if (listener.onShowFailure) listener.onShowFailure(placementId, e, message);
        };
        if (!s->initialized) return fail(PlacementShowError::NOT_INITIALIZED, "the SDK is not initialized");
        if (!s->showing.empty()) return fail(PlacementShowError::ALREADY_SHOWING, "another placement is playing");
        if (!s->loaded.count(placementId)) return fail(PlacementShowError::NOT_READY, "the placement is not loaded");
        // This returns before the erase, so after a player failure the placement stays loaded and
        // can be shown again without another load.
        if (!plays) return fail(PlacementShowError::VIDEO_PLAYER_ERROR, "the simulated player failed");
        s->loaded.erase(placementId);
        // Never empty here, because load refuses an empty identifier and so none can be in the
        // set; an empty string stays free to mean that nothing is playing.
        s->showing = placementId;
        if (listener.onShowStart) listener.onShowStart(placementId);
        system->post(
            [weak, placementId, listener] {
                auto s2 = weak.lock();
                if (!s2) return;
                // Cleared before the listener is called, so a show requested from it does not meet
                // this placement as still playing.
                s2->showing.clear();
                if (listener.onShowComplete) listener.onShowComplete(placementId, PlacementShowCompletion::COMPLETED);
            },
            latency);
    });
}

// platform/ads/SimulatedPlacementAds.h — a stand-in for the placement-based advertising SDK: no
// network, answers scripted by SimulatedAdScript and delivered through the AdsSystem queue.
//
// Initialising succeeds unless the script says otherwise (an empty game identifier is refused as
// INVALID_ARGUMENT); a placement must be loaded before each showing; a showing starts and, after
// the script's latency, completes (it plays unseen: the mobile SDK's interstitial, shown alongside
// it by the game, is what the screen shows).
#pragma once
#include <memory>
#include <set>
#include <string>

#include "platform/ads/PlacementAds.h"

class AdsSystem;

class SimulatedPlacementAds : public PlacementAdsSdk {
public:
    explicit SimulatedPlacementAds(AdsSystem& system);
    ~SimulatedPlacementAds() override;

    bool isInitialized() const override { return m_state->initialized; }
    bool isSupported() const override;
    void initialize(const std::string& gameId, bool testMode, PlacementInitializationListener listener) override;
    void load(const std::string& placementId, PlacementLoadListener listener) override;
    void show(const std::string& placementId, PlacementShowListener listener) override;

    /// The game identifier and test mode of the successful initialisation.
    const std::string& gameId() const { return m_state->gameId; }
    bool testMode() const { return m_state->testMode; }
    /// Placements loaded and not yet shown.
    bool isLoaded(const std::string& placementId) const { return m_state->loaded.count(placementId) > 0; }

private:
    struct State {
        bool initialized = false;
        std::string gameId;
        bool testMode = false;
        std::set<std::string> loaded;
        std::string showing;  ///< the placement playing now; empty when none
    };
    AdsSystem& m_system;
    std::shared_ptr<State> m_state;  ///< queued answers hold it weakly: they die with the SDK
};

// platform/ads/AdsSystem.h — the advertising SDKs of one world and the queue their answers come
// back through.
//
// The two SDKs are state of the running application, not of a scene: a scene change destroys the
// components that used them, not the SDKs. Until a real network backend is plugged in with
// setMobileAds/setPlacementAds, both are simulated (SimulatedMobileAds, SimulatedPlacementAds),
// scripted by the deployment settings. Answers wait in the queue and run at the end of a later
// frame (before scene loads), on the main thread.
#pragma once
#include <functional>
#include <memory>

#include "platform/ads/AdCallbackQueue.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/PlacementAds.h"
#include "platform/ads/SimulatedAdScript.h"
#include "platform/core/WorldSystem.h"

class SimulatedMobileAds;
class SimulatedPlacementAds;

class AdsSystem : public WorldSystem {
public:
    explicit AdsSystem(World& world);
    ~AdsSystem() override;
    /// Before the interface, so that what the SDKs put on screen is drawn the same frame;
    /// its frame end runs before scene loads.
    SystemOrder order() const override { return SystemOrder::Settings; }

    MobileAdsSdk& mobileAds() { return *m_mobile; }
    PlacementAdsSdk& placementAds() { return *m_placement; }
    /// The simulated backends, or nullptr once a real one replaced them.
    SimulatedMobileAds* simulatedMobileAds() { return m_simMobile; }
    SimulatedPlacementAds* simulatedPlacementAds() { return m_simPlacement; }
    void setMobileAds(std::unique_ptr<MobileAdsSdk> sdk);
    void setPlacementAds(std::unique_ptr<PlacementAdsSdk> sdk);

    /// The script both simulated backends follow (read from the deployment settings at creation).
    SimulatedAdScript& script() { return m_script; }

    /// Queues an answer for a later frame, `delaySeconds` of real time from now at the earliest.
    void post(std::function<void()> callback, double delaySeconds = 0);
    AdCallbackQueue& queue() { return m_queue; }

    void render() override;
    void frameEnd() override;

private:
    SimulatedAdScript m_script;
    AdCallbackQueue m_queue;
    std::unique_ptr<MobileAdsSdk> m_mobile;
    std::unique_ptr<PlacementAdsSdk> m_placement;
    SimulatedMobileAds* m_simMobile = nullptr;
    SimulatedPlacementAds* m_simPlacement = nullptr;
};

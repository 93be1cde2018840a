// platform/ads/AdsSystem.cpp
#include "platform/ads/AdsSystem.h"

#include "platform/ads/SimulatedMobileAds.h"
#include "platform/ads/SimulatedPlacementAds.h"
#include "platform/app/AppServices.h"
#include "platform/core/World.h"

// Owns the two ad backends and the queue their answers pass through. Both backends start out
// simulated, with a raw pointer kept beside each owning one for access to the simulated type.
// Answers enter through post and leave in frameEnd.
AdsSystem::AdsSystem(World& world)
    : WorldSystem(world), m_script(SimulatedAdScript::fromDeployment(world.system<AppServices>().deployment())) {
    auto mobile = std::make_unique<SimulatedMobileAds>(*this);
    m_simMobile = mobile.get();
    m_mobile = std::move(mobile);
    auto placement = std::make_unique<SimulatedPlacementAds>(*this);
    m_simPlacement = placement.get();
    m_placement = std::move(placement);
}

AdsSystem::~AdsSystem() = default;

void AdsSystem::setMobileAds(std::unique_ptr<MobileAdsSdk> sdk) {
    if (!sdk) return;
    // Cleared first, because the assignment below destroys the simulated backend that render would
    // otherwise still call.
    m_simMobile = nullptr;
    m_mobile = std::move(sdk);
}

void AdsSystem::setPlacementAds(std::unique_ptr<PlacementAdsSdk> sdk) {
    if (!sdk) return;
    m_simPlacement = nullptr;
    m_placement = std::move(sdk);
}

void AdsSystem::post(std::function<void()> callback, double delaySeconds) {
    const Clock& clock = world().clock();
    // Posted in frame 10 at 3.0 s with a 0.5 s delay, an answer runs in frame 11 or later, once
    // 3.5 s is reached.
    m_queue.post(std::move(callback), clock.frameCount(), clock.unscaledTimePrecise() + delaySeconds);
}

void AdsSystem::render() {
    if (m_simMobile) m_simMobile->prepareFrame();
}

void AdsSystem::frameEnd() {
    const Clock& clock = world().clock();
    m_queue.drain(clock.frameCount(), clock.unscaledTimePrecise());
}

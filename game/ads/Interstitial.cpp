// game/ads/Interstitial.cpp
#include "game/ads/Interstitial.h"

#include <fmt/format.h>

#include "game/ads/AdsManager.h"
#include "platform/ads/AdsSystem.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace {
/// The hosts this game runs on are desktop ones; none of them is an iPhone.
constexpr bool kRunsOnIPhone = false;
}  // namespace

// Only the two identifiers are scene data. The one in use, _adUnitId, is left out because awake
// derives it from them.
void Interstitial::describe(TypeBuilder<Interstitial>& t) {
    t.name("Interstitial")
        .field("_androidAdUnitId", &Interstitial::androidAdUnitId)
        .field("_iOsAdUnitId", &Interstitial::iOSAdUnitId)
        .handler("LoadAd", &Interstitial::LoadAd)
        .handler("ShowAd", &Interstitial::ShowAd);
}
ZS_COMPONENT(Interstitial);

// The choice is made once, so changing either public identifier later does not affect LoadAd or
// ShowAd. With kRunsOnIPhone false and the defaults untouched, it gives "Interstitial_Android".
void Interstitial::awake() { _adUnitId = kRunsOnIPhone ? iOSAdUnitId : androidAdUnitId; }

void Interstitial::LoadAd() {
    Log::debug("Loading Ad: " + _adUnitId);
    // The listener may be called after this component is destroyed, so it holds a Ref and checks
    // it before touching the object.
    Ref<Interstitial> self(this);
    // Empty handle: the component went with its scene before the SDK answered. Loaded does nothing.
    PlacementLoadListener listener;
    listener.onAdFailedToLoad = [self](const std::string& id, PlacementLoadError error, const std::string& message) {
        if (Interstitial* i = self.get())
            ComponentHooks::guarded(*i, "ad load", [&] { i->OnAdFailedToLoad(id, error, message); });
    };
    // The listener is handed over by move; the failure answer, if there is one, returns through
    // OnAdFailedToLoad with the same three values.
    world().system<AdsSystem>().placementAds().load(_adUnitId, std::move(listener));
}

void Interstitial::ShowAd() {
    Log::debug("Showing Ad: " + _adUnitId);
    Ref<Interstitial> self(this);
    // Start, click and complete do nothing; only a failure is logged.
    PlacementShowListener listener;
    listener.onShowFailure = [self](const std::string& id, PlacementShowError error, const std::string& message) {
        if (Interstitial* i = self.get())
            ComponentHooks::guarded(*i, "ad show", [&] { i->OnShowFailure(id, error, message); });
    };
    // The placement's result arrives through the listener and is not consulted here, so the
    // AdsManager's interstitial is requested even if the placement fails. When the manager holds
    // no ready ad, its own call logs an error.
    world().system<AdsSystem>().placementAds().show(_adUnitId, std::move(listener));
    if (AdsManager* manager = AdsManager::instance(world())) manager->ShowInterstitialAd();
}

void Interstitial::OnAdFailedToLoad(const std::string& adUnitId, PlacementLoadError error, const std::string& message) {
    Log::debug(fmt::format("Error loading Ad Unit: {} - {} - {}", adUnitId, errorName(error), message));
}

// Only logs: a failed showing is neither repeated nor followed by a new load.
void Interstitial::OnShowFailure(const std::string& adUnitId, PlacementShowError error, const std::string& message) {
    Log::debug(fmt::format("Error showing Ad Unit {}: {} - {}", adUnitId, errorName(error), message));
}

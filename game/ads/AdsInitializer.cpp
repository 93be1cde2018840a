// game/ads/AdsInitializer.cpp
#include "game/ads/AdsInitializer.h"

#include <fmt/format.h>

#include "platform/ads/AdsSystem.h"
#include "platform/app/AppServices.h"
#include "platform/app/DeploymentSettings.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Brings up the placement advertising SDK as soon as the component awakes. Empty identifiers are
// first filled from the deployment settings, then InitializeAds hands the SDK a listener that
// holds only a Ref to the component. The SDK's answer comes back through that listener and ends as
// one debug line, whether it succeeded or failed.
void AdsInitializer::describe(TypeBuilder<AdsInitializer>& t) {
    t.name("AdsInitializer")
        .field("_androidGameId", &AdsInitializer::androidGameId)
        .field("_iOSGameId", &AdsInitializer::iOSGameId)
        .field("_testMode", &AdsInitializer::testMode)
        .handler("InitializeAds", &AdsInitializer::InitializeAds);
}
ZS_COMPONENT(AdsInitializer);

void AdsInitializer::awake() {
    // The identifiers belong to a deployment, not to the scene: a scene names them only to
    // override it.
    const DeploymentSettings& deployment = world().system<AppServices>().deployment();
    // Has to come before InitializeAds, which copies the identifier. A scene value "A" stays "A"
    // whatever the deployment says; an empty one takes the deployment's.
    if (androidGameId.empty()) androidGameId = deployment.placementGameIdAndroid();
    if (iOSGameId.empty()) iOSGameId = deployment.placementGameIdIos();
    InitializeAds();
}

void AdsInitializer::InitializeAds() {
    // Set ahead of the early return, so gameId() gives the identifier even when the SDK is already
    // up or unsupported.
    m_gameId = androidGameId;
    PlacementAdsSdk& sdk = world().system<AdsSystem>().placementAds();
    if (sdk.isInitialized() || !sdk.isSupported()) return;
    // A Ref instead of a bare `this`: the listener can outlive the component, and the Ref then
    // reads as empty.
    Ref<AdsInitializer> self(this);
    // Empty: this component went with its scene before the SDK answered.
    PlacementInitializationListener listener;
    listener.onInitializationComplete = [self] {
        if (AdsInitializer* a = self.get())
            ComponentHooks::guarded(*a, "ads initialization", [a] { a->OnInitializationComplete(); });
    };
    listener.onInitializationFailed = [self](PlacementInitializationError error, const std::string& message) {
        if (AdsInitializer* a = self.get())
            ComponentHooks::guarded(*a, "ads initialization", [&] { a->OnInitializationFailed(error, message); });
    };
    sdk.initialize(m_gameId, testMode, std::move(listener));
}

void AdsInitializer::OnInitializationComplete() { Log::debug("Placement Ads initialization complete."); }

void AdsInitializer::OnInitializationFailed(PlacementInitializationError error, const std::string& message) {
    Log::debug(fmt::format("Placement Ads Initialization Failed: {} - {}", errorName(error), message));
}

// game/ads/AdsManager.cpp
#include "game/ads/AdsManager.h"

#include <fmt/format.h>

#include "platform/ads/AdsSystem.h"
#include "platform/app/AppServices.h"
#include "platform/app/DeploymentSettings.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

// Runs one banner and one interstitial for the world, with the AdsManagerInstance system holding
// the Ref that this lookup reads. awake claims that slot and reads the ad units, then start
// initialises the SDK, whose answer requests both ads. From there the SDK's events drive the work:
// a failed or closed banner is loaded again, and so is an interstitial that closed or could not
// open. The callbacks given to the SDK are wrapped by guard, so they do nothing once the manager
// is gone.
AdsManager* AdsManager::instance(World& world) { return world.system<AdsManagerInstance>().instance.get(); }

void AdsManager::describe(TypeBuilder<AdsManager>& t) {
    t.name("AdsManager")
        .handler("LoadAd", &AdsManager::LoadAd)
        .handler("CreateBannerView", &AdsManager::CreateBannerView)
        .handler("DestroyAd", &AdsManager::DestroyAd)
        .handler("LoadInterstitialAd", &AdsManager::LoadInterstitialAd)
        .handler("ShowInterstitialAd", &AdsManager::ShowInterstitialAd);
}
ZS_COMPONENT(AdsManager);

// The returned closure accepts whatever arguments the SDK event carries and passes them on after
// the manager itself, so one wrapper fits handlers of different shapes. It keeps the `what`
// pointer without copying the text, so callers must pass a string that outlives the closure, such
// as a literal.
template <class F>
auto AdsManager::guard(const char* what, F handler) {
    return [self = Ref<AdsManager>(this), what, handler](auto&&... args) {
        // Empty: the manager went with its scene; the answer is for nobody.
        AdsManager* m = self.get();
        if (!m) return;
        ComponentHooks::guarded(*m, what, [&] { handler(*m, args...); });
    };
}

MobileAdsSdk& AdsManager::sdk() const { return world().system<AdsSystem>().mobileAds(); }

void AdsManager::awake() {
    // A reference to the shared slot, not a copy, so the assignment further down is what other
    // callers of instance() see.
    Ref<AdsManager>& one = world().system<AdsManagerInstance>().instance;
    // Passes when the slot is empty or already names this component. The return inside keeps a
    // second manager from taking over the slot or reading the ad units.
    if (one && one.get() != this) {
        // Its object stays: only this component goes, and it never starts.
        world().destroy(*this);
        return;
    }
    one = this;
    const DeploymentSettings& deployment = world().system<AppServices>().deployment();
    // Read in awake because the loads begun from start need both identifiers.
    _adBannerUnitId = deployment.bannerAdUnitId();
    _adInterstitialUnitId = deployment.interstitialAdUnitId();
}

void AdsManager::start() {
    // Both loads wait for the SDK's answer. The status it carries is not looked at, so they are
    // requested whatever it reports.
    sdk().initialize(guard("ads initialization", [](AdsManager& m, const InitializationStatus&) {
        m.LoadAd();
        m.LoadInterstitialAd();
    }));
}

void AdsManager::onDestroy() {
    // The banner belongs to this scene's manager: it leaves the screen with it (quietly: this is
    // not the DestroyAd operation).
    if (_bannerView) _bannerView->destroy();
    // Either pointer may be empty here, for instance when the manager goes before the SDK has
    // answered, hence the separate checks. The instance slot needs no clearing, since its Ref
    // empties by itself.
    _bannerView.reset();
    if (_interstitialAd) _interstitialAd->destroy();
    _interstitialAd.reset();
}

void AdsManager::LoadAd() {
    // An existing view is reused with its handlers still attached, so a reload only sends a new
    // request.
    if (!_bannerView) CreateBannerView();
    AdRequest request;
    Log::debug("Loading banner ad.");
    _bannerView->loadAd(request);
}

void AdsManager::CreateBannerView() {
    Log::debug("Creating banner view");
    // The old view is taken down before its pointer is overwritten, which leaves at most one
    // banner held at a time.
    if (_bannerView) DestroyAd();
    _bannerView = sdk().createBannerView(_adBannerUnitId, AdSize::banner(), AdPosition::TopRight);
    // Handlers belong to the view, not to the manager, so each newly created view has to be wired
    // again.
    ListenToAdEvents();
}

void AdsManager::DestroyAd() {
    if (!_bannerView) return;
    Log::debug("Destroying banner view.");
    _bannerView->destroy();
    _bannerView.reset();
}

void AdsManager::LoadInterstitialAd() {
    // The held ad goes before the new request is sent. Until the answer arrives there is none to
    // show, and ShowInterstitialAd logs its error line instead.
    if (_interstitialAd) {
        _interstitialAd->destroy();
        _interstitialAd.reset();
    }
    Log::debug("Loading the interstitial ad.");
    AdRequest request;
    sdk().loadInterstitial(
        _adInterstitialUnitId, request,
        guard("interstitial load", [](AdsManager& m, std::shared_ptr<InterstitialAd> ad,
                                      const std::optional<AdError>& error) {
            // An ad that arrives together with an error counts as failed. Nothing asks again from
            // here, so the slot stays empty until the next LoadInterstitialAd.
            if (!ad || error) {
                Log::error(fmt::format("interstitial ad failed to load an ad with error : {}",
                                       error ? error->toString() : std::string()));
                return;
            }
            const auto response = ad->responseInfo();
            Log::debug(fmt::format("Interstitial ad loaded with response : {}",
                                   response ? response->toString() : std::string()));
            // The move leaves `ad` empty, which is why the handlers are attached through the
            // member.
            m._interstitialAd = std::move(ad);
            m.RegisterEventHandlers(*m._interstitialAd);
        }));
}

void AdsManager::ShowInterstitialAd() {
    if (_interstitialAd && _interstitialAd->canShowAd()) {
        Log::debug("Showing interstitial ad.");
        _interstitialAd->show();
    } else {
        Log::error("Interstitial ad is not ready yet.");
    }
}

// Called for each interstitial that loads, because the handlers sit on the ad object. Most events
// only write a log line; closing and failing to open both call LoadInterstitialAd, which drops the
// used ad and requests the next.
void AdsManager::RegisterEventHandlers(InterstitialAd& ad) {
    ad.onAdPaid = guard("interstitial event", [](AdsManager&, const AdValue& v) {
        Log::debug(fmt::format("Interstitial ad paid {} {}.", v.value, v.currencyCode));
    });
    ad.onAdImpressionRecorded = guard("interstitial event", [](AdsManager&) {
        Log::debug("Interstitial ad recorded an impression.");
    });
    ad.onAdClicked = guard("interstitial event", [](AdsManager&) { Log::debug("Interstitial ad was clicked."); });
    ad.onAdFullScreenContentOpened = guard("interstitial event", [](AdsManager&) {
        Log::debug("Interstitial ad full screen content opened.");
    });
    // The interstitial reloads before it logs; the banner below logs before it reloads.
    ad.onAdFullScreenContentClosed = guard("interstitial event", [](AdsManager& m) {
        m.LoadInterstitialAd();
        Log::debug("Interstitial ad full screen content closed.");
    });
    ad.onAdFullScreenContentFailed = guard("interstitial event", [](AdsManager& m, const AdError& error) {
        m.LoadInterstitialAd();
        Log::error(fmt::format("Interstitial ad failed to open full screen content with error : {}", error.toString()));
    });
}

void AdsManager::ListenToAdEvents() {
    // Needs a live view: CreateBannerView calls this straight after assigning _bannerView.
    BannerView& b = *_bannerView;
    b.onBannerAdLoaded = guard("banner event", [](AdsManager& m) {
        // Looks the view up again through the manager instead of capturing it, since it may have
        // been destroyed by the time the event arrives. The log line then ends with empty text.
        const auto response = m._bannerView ? m._bannerView->responseInfo() : std::nullopt;
        Log::debug(fmt::format("Banner view loaded an ad with response : {}",
                               response ? response->toString() : std::string()));
    });
    b.onBannerAdLoadFailed = guard("banner event", [](AdsManager& m, const AdError& error) {
        Log::error(fmt::format("Banner view failed to load an ad with error : {}", error.toString()));
        // At once: the answer came in a frame after the request, so this is one request per frame
        // at most, never a loop inside this call.
        m.LoadAd();
    });
    b.onAdPaid = guard("banner event", [](AdsManager&, const AdValue& v) {
        Log::debug(fmt::format("Banner view paid {} {}.", v.value, v.currencyCode));
    });
    b.onAdImpressionRecorded = guard("banner event", [](AdsManager&) { Log::debug("Banner view recorded an impression."); });
    b.onAdClicked = guard("banner event", [](AdsManager&) { Log::debug("Banner view was clicked."); });
    b.onAdFullScreenContentOpened = guard("banner event", [](AdsManager&) {
        Log::debug("Banner view full screen content opened.");
    });
    b.onAdFullScreenContentClosed = guard("banner event", [](AdsManager& m) {
        Log::debug("Banner view full screen content closed.");
        m.LoadAd();
    });
}

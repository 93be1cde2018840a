// game/ads/AdsManager.h — the banner and the interstitial of the mobile advertising SDK: the banner
// loads as soon as the SDK is ready and reloads whenever it fails or its full-screen content
// closes; an interstitial is loaded ahead, shown on request and loaded again after each showing.
//
// One per running scene: a second one destroys itself when created. Every SDK answer comes in a
// later frame (the SDK's contract), so a banner that keeps failing asks again once per frame,
// never from inside its own failure. An answer that arrives after this component was destroyed
// (its scene was replaced) is dropped, and its banner goes with it.
#pragma once
#include <memory>
#include <string>

#include "platform/ads/MobileAds.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeFwd.h"
#include "platform/core/WorldSystem.h"

class AdsManager;

/// The world's one live ads manager.
class AdsManagerInstance : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    /// After every engine system: it takes part in no phase, and one made during a phase (a scene
    /// loaded at the frame's end) is appended instead of shifting the systems still to run.
    SystemOrder order() const override { return SystemOrder::StateOnly; }

    /// Reads as empty once the object it names is destroyed, so the manager of the next scene
    /// takes over.
    Ref<AdsManager> instance;
};

class AdsManager : public Component {
public:
    /// The world's one live instance, or nullptr.
    static AdsManager* instance(World& world);

    static void describe(TypeBuilder<AdsManager>& t);

    /// Loads a banner, creating the banner view first when there is none.
    void LoadAd();
    /// Replaces the banner view with a new one (top-right, 320 × 50).
    void CreateBannerView();
    /// Destroys the banner view.
    void DestroyAd();
    /// Drops the held interstitial and loads a new one.
    void LoadInterstitialAd();
    /// Shows the held interstitial when it is ready; otherwise one error line.
    void ShowInterstitialAd();

    /// The banner view and the held interstitial (none when absent).
    BannerView* bannerView() const { return _bannerView.get(); }
    InterstitialAd* interstitialAd() const { return _interstitialAd.get(); }
    /// The ad units in use (from the deployment settings).
    const std::string& bannerUnitId() const { return _adBannerUnitId; }
    const std::string& interstitialUnitId() const { return _adInterstitialUnitId; }

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    MobileAdsSdk& sdk() const;
    /// Wraps a handler so that it runs only while this component lives, inside the frame's error
    /// containment.
    template <class F>
    auto guard(const char* what, F handler);
    void ListenToAdEvents();
    void RegisterEventHandlers(InterstitialAd& ad);

    std::unique_ptr<BannerView> _bannerView;
    std::shared_ptr<InterstitialAd> _interstitialAd;
    std::string _adBannerUnitId;
    std::string _adInterstitialUnitId;
};

// platform/ads/SimulatedMobileAds.h — a stand-in for the mobile advertising SDK: no network, answers
// scripted by SimulatedAdScript, every answer through the AdsSystem queue (a later frame).
//
// What it shows goes through the ordinary interface: a SimulatedAdOverlay object (a canvas drawn
// over everything) holds the loaded banner, 320 × 50 at its corner, and the full-screen content
// while it is open: the interstitial being shown, or the advertiser's page after a banner click.
// A click on the full-screen content, or the virtual button "Cancel" (Esc), closes it.
//
// Events follow the real SDK's order: a banner load answers loaded (then impression and paid in the
// next frame) or failed; showing an interstitial answers opened, impression and paid, and closed
// once the user closes it (or failed when it cannot be shown); a banner click answers clicked and
// opened, and closed when the page is closed. Events of a destroyed view or ad are dropped.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/MobileAds.h"
#include "platform/core/Ref.h"

class AdsSystem;
class SceneObject;

class SimulatedMobileAds : public MobileAdsSdk {
public:
    explicit SimulatedMobileAds(AdsSystem& system);
    ~SimulatedMobileAds() override;

    void initialize(InitializationCallback done) override;
    std::unique_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                          InterstitialLoadCallback done) override;

    // ---- what the screen shows ----
    enum class FullScreen { None, Interstitial, AdvertiserPage };
    /// The newest banner view that has an ad loaded, if any: its size, position and ad unit.
    struct VisibleBanner {
        AdSize size;
        AdPosition position = AdPosition::TopRight;
        std::string adUnitId;
    };
    std::optional<VisibleBanner> visibleBanner() const;
    FullScreen fullScreen() const;

    // ---- the user (the overlay's buttons and keys; tests) ----
    /// A click on the banner on screen: clicked, then its advertiser page opens.
    void clickBanner();
    /// A click on the ad card of the full-screen content: an interstitial hears clicked; either
    /// kind of content then closes.
    void clickInterstitial();
    /// Closes the open full-screen content: closed.
    void closeFullScreen();

    /// Puts the overlay into the running scene while something is to be drawn, and brings it up to
    /// date (the AdsSystem's render phase, before the interface is laid out).
    void prepareFrame();

    struct State;

private:
    AdsSystem& m_system;
    std::shared_ptr<State> m_state;
    Ref<SceneObject> m_overlay;
};

// platform/ads/MobileAds.h — the mobile advertising SDK as the game sees it: initialisation, ad
// requests, banner views and interstitial (full-screen) ads, with their events.
//
// The game holds only these interfaces; a backend (the simulated one in tests and on the desktop)
// implements them. The contract every backend keeps: each callback and event arrives on the main
// thread in a later frame than the call that caused it, never inside that call. A handler may
// therefore start a new request at once (a failed banner reloading itself) without recursing.
// Destroying a view or an ad drops whatever it still had on the way.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

/// Why a request or a showing failed; the game uses it only through its text.
struct AdError {
    int code = 0;
    std::string message;
    std::string domain;
    /// "Code: 3, Message: No fill., Domain: ...": the form the game logs.
    std::string toString() const;
};

/// Where an ad came from (the network's answer); the game uses it only through its text.
struct ResponseInfo {
    std::string responseId;
    std::string adapter;
    std::string adUnitId;
    std::string toString() const;
};

/// What an ad earned: `value` in the currency's units (a whole number), e.g. 1200 "USD".
struct AdValue {
    std::int64_t value = 0;
    std::string currencyCode;
};

/// The targeting of a request; the game only ever makes empty ones.
struct AdRequest {};

/// Pixels of a banner; `banner()` is the standard 320 × 50 one.
struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize banner() { return {320, 50}; }
};

/// The screen corner or edge a banner is placed at.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

/// The outcome of initialising the SDK: each mediation adapter's readiness.
struct InitializationStatus {
    struct Adapter {
        bool ready = false;
        std::string description;
    };
    std::map<std::string, Adapter> adapters;
    std::string toString() const;
};

/// A banner on screen. Handlers are plain callables set by the owner; unset ones are skipped.
class BannerView {
public:
    virtual ~BannerView() = default;
    BannerView() = default;
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    /// Requests an ad for this view; the answer is onBannerAdLoaded or onBannerAdLoadFailed.
    virtual void loadAd(const AdRequest& request) = 0;
    /// Takes the banner off the screen; no event of it arrives afterwards.
    virtual void destroy() = 0;
    /// The answer behind the ad shown now; empty before the first load.
    virtual std::optional<ResponseInfo> responseInfo() const = 0;
    virtual AdSize size() const = 0;
    virtual AdPosition position() const = 0;

    std::function<void()> onBannerAdLoaded;
    std::function<void(const AdError&)> onBannerAdLoadFailed;
    std::function<void(const AdValue&)> onAdPaid;
    std::function<void()> onAdImpressionRecorded;
    std::function<void()> onAdClicked;
    std::function<void()> onAdFullScreenContentOpened;
    std::function<void()> onAdFullScreenContentClosed;
};

/// A loaded full-screen ad. Shown once: afterwards canShowAd() is false and a new one is loaded.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    InterstitialAd() = default;
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    /// Loaded, not yet shown and not destroyed.
    virtual bool canShowAd() const = 0;
    /// Opens the full-screen content (onAdFullScreenContentOpened, later ...Closed when the user
    /// closes it), or fails with onAdFullScreenContentFailed.
    virtual void show() = 0;
    /// Frees the ad; no event of it arrives afterwards.
    virtual void destroy() = 0;
    virtual std::optional<ResponseInfo> responseInfo() const = 0;

    std::function<void(const AdValue&)> onAdPaid;
    std::function<void()> onAdImpressionRecorded;
    std::function<void()> onAdClicked;
    std::function<void()> onAdFullScreenContentOpened;
    std::function<void()> onAdFullScreenContentClosed;
    std::function<void(const AdError&)> onAdFullScreenContentFailed;
};

class MobileAdsSdk {
public:
    virtual ~MobileAdsSdk() = default;

    using InitializationCallback = std::function<void(const InitializationStatus&)>;
    /// Either an ad or an error (a backend may also give neither: the game then logs a blank error).
    using InterstitialLoadCallback =
        std::function<void(std::shared_ptr<InterstitialAd> ad, const std::optional<AdError>& error)>;

    /// Starts the SDK; `done` receives the adapters' status. May be called again (each scene with
    /// ads does): every call gets its own answer.
    virtual void initialize(InitializationCallback done) = 0;
    /// A banner view for `adUnitId`, placed at `position`; it shows nothing until an ad loads.
    virtual std::unique_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    /// Requests an interstitial for `adUnitId`; `done` receives it or the error.
    virtual void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                  InterstitialLoadCallback done) = 0;
};

// platform/ads/PlacementAds.h — the second, placement-based advertising SDK as the game sees it:
// initialise once with a game identifier, then load and show placements by identifier.
//
// Listeners are sets of callables (unset ones are skipped), so a component can hand in handlers
// that check its own handle first. As with the mobile SDK, every callback arrives on the main
// thread in a later frame than the call that caused it.
#pragma once
#include <functional>
#include <string>
#include <string_view>

enum class PlacementInitializationError { UNKNOWN, INTERNAL_ERROR, INVALID_ARGUMENT, AD_BLOCKER_DETECTED };
enum class PlacementLoadError { UNKNOWN, INITIALIZE_FAILED, INTERNAL_ERROR, INVALID_ARGUMENT, NO_FILL, TIMEOUT };
enum class PlacementShowError {
    UNKNOWN,
    NOT_INITIALIZED,
    NOT_READY,
    VIDEO_PLAYER_ERROR,
    INVALID_ARGUMENT,
    NO_CONNECTION,
    ALREADY_SHOWING,
    INTERNAL_ERROR,
    TIMEOUT,
};
enum class PlacementShowCompletion { SKIPPED, COMPLETED, UNKNOWN };

/// The error code's name as logged ("NO_FILL").
std::string_view errorName(PlacementInitializationError e);
std::string_view errorName(PlacementLoadError e);
std::string_view errorName(PlacementShowError e);
std::string_view completionName(PlacementShowCompletion c);

struct PlacementInitializationListener {
    std::function<void()> onInitializationComplete;
    std::function<void(PlacementInitializationError, const std::string& message)> onInitializationFailed;
};

struct PlacementLoadListener {
    std::function<void(const std::string& placementId)> onAdLoaded;
    std::function<void(const std::string& placementId, PlacementLoadError, const std::string& message)> onAdFailedToLoad;
};

struct PlacementShowListener {
    std::function<void(const std::string& placementId, PlacementShowError, const std::string& message)> onShowFailure;
    std::function<void(const std::string& placementId)> onShowStart;
    std::function<void(const std::string& placementId)> onShowClick;
    std::function<void(const std::string& placementId, PlacementShowCompletion)> onShowComplete;
};

class PlacementAdsSdk {
public:
    virtual ~PlacementAdsSdk() = default;

    /// The SDK finished initialising successfully.
    virtual bool isInitialized() const = 0;
    /// The SDK can run on this device at all.
    virtual bool isSupported() const = 0;
    virtual void initialize(const std::string& gameId, bool testMode, PlacementInitializationListener listener) = 0;
    /// Fetches the placement's content so that a later show() can play it.
    virtual void load(const std::string& placementId, PlacementLoadListener listener) = 0;
    /// Plays a loaded placement; a placement is loaded again before each showing.
    virtual void show(const std::string& placementId, PlacementShowListener listener) = 0;
};

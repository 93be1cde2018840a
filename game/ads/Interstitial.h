// game/ads/Interstitial.h — an interstitial placement of the placement-based advertising SDK.
// Showing it also shows the mobile SDK's interstitial through the scene's AdsManager, if any.
#pragma once
#include <string>

#include "platform/ads/PlacementAds.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class Interstitial : public Component {
public:
    /// Placement identifier on Android (and on every host that is not an iPhone).
    std::string androidAdUnitId = "Interstitial_Android";
    /// Placement identifier on an iPhone.
    std::string iOSAdUnitId = "Interstitial_iOS";

    static void describe(TypeBuilder<Interstitial>& t);

    /// Loads the placement.
    void LoadAd();
    /// Shows the placement, then the AdsManager's interstitial when there is an AdsManager.
    void ShowAd();

    /// The placement identifier in use (chosen when created).
    const std::string& adUnitId() const { return _adUnitId; }

protected:
    void awake() override;

private:
    void OnAdFailedToLoad(const std::string& adUnitId, PlacementLoadError error, const std::string& message);
    void OnShowFailure(const std::string& adUnitId, PlacementShowError error, const std::string& message);

    std::string _adUnitId;
};

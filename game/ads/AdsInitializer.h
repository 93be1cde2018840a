// game/ads/AdsInitializer.h — initialises the placement-based advertising SDK when it is created;
// it loads nothing by itself.
#pragma once
#include <string>

#include "platform/ads/PlacementAds.h"
#include "platform/core/Component.h"
#include "platform/core/TypeFwd.h"

class AdsInitializer : public Component {
public:
    /// The game's identifier with the placement SDK. Left empty in a scene, it is the deployment's
    /// "placementGameIdAndroid".
    std::string androidGameId;
    /// The identifier of an iPhone build (the deployment's "placementGameIdIos" when empty); not read.
    std::string iOSGameId;
    /// Whether the SDK runs in test mode (no paid ads).
    bool testMode = false;

    static void describe(TypeBuilder<AdsInitializer>& t);

    /// Initialises the SDK with the identifier in use, unless it is initialised already or not
    /// supported on this device.
    void InitializeAds();

    /// The identifier in use.
    const std::string& gameId() const { return m_gameId; }

protected:
    void awake() override;

private:
    void OnInitializationComplete();
    void OnInitializationFailed(PlacementInitializationError error, const std::string& message);

    std::string m_gameId;
};

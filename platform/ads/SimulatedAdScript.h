// platform/ads/SimulatedAdScript.h — what the simulated ad networks answer: which requests fill and
// which fail, how long an answer takes, and what an ad earns.
//
// A deployment sets it in data/deployment.json (strings, like every deployment value):
//
//   "simulatedAds.latencySeconds":  "0.5"        real seconds before each answer (0: the next frame)
//   "simulatedAds.banner":          "ok"         banner loads
//   "simulatedAds.interstitial":    "fail,ok"    interstitial loads
//   "simulatedAds.interstitialShow":"ok"         interstitial showings
//   "simulatedAds.placementInit":   "ok"         the placement SDK's initialisation
//   "simulatedAds.placement":       "ok"         placement loads
//   "simulatedAds.placementShow":   "ok"         placement showings
//   "simulatedAds.paid":            "1200 USD"   the value of each paid event
//
// An outcome list is "ok" and "fail" separated by commas, used in order by the requests of its
// kind; its last entry repeats for ever ("fail,ok": the first fails, every later one fills). Tests
// set the script directly. A value that does not read is one warning and the default.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/MobileAds.h"

class DeploymentSettings;

/// Outcomes taken in order; the last one repeats. Empty means always ok.
class AdOutcomes {
public:
    AdOutcomes() = default;
    AdOutcomes(std::initializer_list<bool> okList) : m_list(okList) {}
    static AdOutcomes always(bool ok) { return AdOutcomes{ok}; }
    /// "ok", "fail" or a comma-separated list of them; nothing when the text does not read.
    static std::optional<AdOutcomes> parse(std::string_view text);

    /// The next request's outcome: true when it fills (or succeeds).
    bool take();

private:
    std::vector<bool> m_list;
    std::size_t m_next = 0;
};

struct SimulatedAdScript {
    /// Real seconds before each answer arrives; 0 delivers it in the next frame.
    double latencySeconds = 0;
    AdOutcomes banner;
    AdOutcomes interstitial;
    AdOutcomes interstitialShow;
    AdOutcomes placementInit;
    AdOutcomes placement;
    AdOutcomes placementShow;
    /// Whether the placement SDK says it runs on this device.
    bool placementSupported = true;
    /// What each paid event reports.
    AdValue paid{1200, "USD"};

    /// The script a deployment gives (defaults for every key it leaves out).
    static SimulatedAdScript fromDeployment(const DeploymentSettings& deployment);
};

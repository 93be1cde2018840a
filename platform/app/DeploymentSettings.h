// platform/app/DeploymentSettings.h — values that belong to one deployment of the game, not to its code.
//
// The store page address and the advertising identifiers change with every published build, so
// they live in <data dir>/deployment.json: one flat JSON object of strings, read once at start.
// A missing file gives empty values and a warning; a malformed one gives empty values and one error
// line `file: json-path: what is wrong`, and none of its values are used.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

class DeploymentSettings {
public:
    /// No file: every value is its default.
    DeploymentSettings() = default;
    /// Reads `dataDir`/deployment.json.
    explicit DeploymentSettings(const std::filesystem::path& dataDir);

    /// The file name looked for in the data folder.
    static constexpr std::string_view fileName = "deployment.json";

    /// The text under `key`, or `defaultValue` when the file does not give it.
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    /// Whether the file gives a value for `key`.
    bool hasKey(std::string_view key) const;

    /// The web address the store link opens (https); empty when not deployed.
    std::string storeUrl() const { return getString("storeUrl"); }
    /// Ad unit of the banner shown in the menus.
    std::string bannerAdUnitId() const { return getString("bannerAdUnitId"); }
    /// Ad unit of the full-screen ad shown between levels.
    std::string interstitialAdUnitId() const { return getString("interstitialAdUnitId"); }
    /// Game identifiers of the second advertising SDK, per store.
    std::string placementGameIdAndroid() const { return getString("placementGameIdAndroid"); }
    std::string placementGameIdIos() const { return getString("placementGameIdIos"); }

    /// Whether a well-formed file was read (false after a missing or refused file).
    bool loaded() const { return m_loaded; }
    /// The error line of a refused file (empty when the file was read or is missing); the
    /// application refuses to start on it, as on any other refused data file.
    const std::string& error() const { return m_error; }

private:
    void refuse(std::string line);

    std::string m_error;
    std::map<std::string, std::string, std::less<>> m_values;
    bool m_loaded = false;
};

// platform/app/AppServices.h — what the running application offers game code: stored settings,
// deployment settings, opening a web address and quitting.
//
// A web address is opened only when it is http or https, and without a shell (xdg-open with an
// argument vector), so data can never turn into a command. Headless runs and tests record and log
// the address instead of opening it.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WorldSystem.h"

class StoredSettings;
class DeploymentSettings;

class AppServices : public WorldSystem {
public:
    explicit AppServices(World& world);
    ~AppServices() override;

    /// Stored settings (created on first use in the user's data folder unless set up).
    StoredSettings& storedSettings();
    void setStoredSettings(std::shared_ptr<StoredSettings> s) { m_stored = std::move(s); }
    /// Deployment settings from data/deployment.json (empty defaults unless set up).
    const DeploymentSettings& deployment();
    void setDeployment(std::shared_ptr<DeploymentSettings> d) { m_deployment = std::move(d); }

    /// Opens an http(s) address in the user's browser (recorded only when `openForReal` is false).
    /// Returns false, with one error line, for any other kind of address.
    bool openUrl(std::string_view url);
    const std::vector<std::string>& openedUrls() const { return m_opened; }
    /// False in headless runs and tests: addresses are logged, not opened.
    bool openForReal = false;

    /// Ends the application after this frame.
    void quit();

    /// True for http:// and https:// addresses with a host and no control characters.
    static bool isWebAddress(std::string_view url);

private:
    std::shared_ptr<StoredSettings> m_stored;
    std::shared_ptr<DeploymentSettings> m_deployment;
    std::vector<std::string> m_opened;
};

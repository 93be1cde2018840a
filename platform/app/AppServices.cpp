// platform/app/AppServices.cpp
#include "platform/app/AppServices.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

#include "platform/app/DeploymentSettings.h"
#include "platform/app/StoredSettings.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

// Gives a world its settings objects, opens web addresses in the user's browser and passes on quit
// requests. An address must first pass isWebAddress, is then recorded in m_opened, and goes to
// xdg-open only when openForReal is set; otherwise it is just logged. The child process gets this
// program's environment through environ, which POSIX leaves to the program to declare.
extern char** environ;

AppServices::AppServices(World& world) : WorldSystem(world) {}
AppServices::~AppServices() = default;

// Created on first use and then kept, so later calls return the same object.
StoredSettings& AppServices::storedSettings() {
    if (!m_stored) m_stored = std::make_shared<StoredSettings>();
    return *m_stored;
}

const DeploymentSettings& AppServices::deployment() {
    if (!m_deployment) m_deployment = std::make_shared<DeploymentSettings>();
    return *m_deployment;
}

bool AppServices::isWebAddress(std::string_view url) {
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    std::string_view rest;
    // substr stops at the end of the string, so an address shorter than the scheme simply fails to
    // match. Only the copy is lowercased; rest keeps its original case.
    if (lower(url.substr(0, 8)) == "https://")
        rest = url.substr(8);
    else if (lower(url.substr(0, 7)) == "http://")
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest[0] == '/' || rest[0] == '-') return false;
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from turning negative and being refused
    // as control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false;  // no spaces or control characters
    return true;
}

bool AppServices::openUrl(std::string_view url) {
    if (!isWebAddress(url)) {
        Log::error(fmt::format("open url: refused '{}': only http and https addresses are opened", url));
        return false;
    }
    // Recorded before any launch, so the entry stays even if xdg-open cannot be started.
    m_opened.emplace_back(url);
    if (!openForReal) {
        Log::debug(fmt::format("open url: {}", url));
        return true;
    }
    // No shell: the address is one argument of xdg-open, whatever it contains.
    std::string address(url);
    char arg0[] = "xdg-open";
    char* argv[] = {arg0, address.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::error(fmt::format("open url: could not start xdg-open for {}", url));
        return false;
    }
    // The browser outlives us; xdg-open itself returns quickly. Reap it without blocking the frame.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}

void AppServices::quit() { world().requestQuit(); }

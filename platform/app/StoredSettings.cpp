// platform/app/StoredSettings.cpp
#include "platform/app/StoredSettings.h"

#include <fcntl.h>
#include <signal.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/scene/JsonFile.h"

namespace fs = std::filesystem;

namespace {

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path homeFolder() {
    if (std::string home = envValue("HOME"); !home.empty()) return home;
    // A service started without HOME still has a password entry.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return fs::current_path();
}

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

/// Writes all of `text` to a new file and flushes it to the disk; errno is kept on failure.
bool writeNewFile(const fs::path& file, const std::string& text) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Without the flush a power cut after the rename can leave an empty file where the old one was.
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    return ::close(fd) == 0;
}

/// Removes the temporary files a writer killed between writing and renaming left behind
/// (".settings.json.<pid>-<n>.tmp"), but only of processes that are gone: a live one may be
/// about to rename its file.
void sweepTemporaries(const fs::path& folder, const std::string& name) {
    const std::string prefix = "." + name + ".";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() <= prefix.size() + 4 || file.compare(0, prefix.size(), prefix) != 0 ||
            file.compare(file.size() - 4, 4, ".tmp") != 0)
            continue;
        const long pid = std::strtol(file.c_str() + prefix.size(), nullptr, 10);
        if (pid <= 0 || pid == long(::getpid())) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

}  // namespace

StoredSettings::StoredSettings() : StoredSettings(defaultPath()) {}

StoredSettings::StoredSettings(fs::path file) : m_path(std::move(file)) { load(); }

fs::path StoredSettings::defaultPath() {
    // The XDG rules ignore a relative XDG_DATA_HOME: it would depend on the working directory.
    fs::path base = envValue("XDG_DATA_HOME");
    if (base.empty() || !base.is_absolute()) base = homeFolder() / ".local" / "share";
    return base / "zsiege" / "settings.json";
}

void StoredSettings::load() {
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        // No file yet is the normal first run; anything else (a folder, no permission) is worth a line.
        std::error_code ec;
        if (fs::exists(m_path, ec))
            Log::warning(fmt::format("stored settings {}: cannot be read; using defaults", m_path.string()));
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The strict reader also refuses a key given twice and numbers beyond a double, which the
    // plain parser accepts (the last key wins) or throws on.
    std::string error;
    auto document = parseJsonText(text.str(), m_path.string(), error);
    if (!document) {
        Log::warning(fmt::format("stored settings {}: damaged ({}); using defaults", m_path.string(),
                                 error.substr(std::min(error.size(), m_path.string().size() + 2))));
        return;
    }
    nlohmann::json& parsed = *document;
    if (!parsed.is_object()) {
        Log::warning(fmt::format("stored settings {}: damaged (expected a JSON object, found {}); using defaults",
                                 m_path.string(), parsed.type_name()));
        return;
    }
    m_values = std::move(parsed);
}

const nlohmann::json* StoredSettings::find(std::string_view key) const {
    auto it = m_values.find(std::string(key));
    return it == m_values.end() ? nullptr : &*it;
}

bool StoredSettings::holdsInt(std::string_view key) const {
    // Two different defaults: a stored value that fits an int comes back the same from both.
    return hasKey(key) && getInt(key, 0) == getInt(key, 1);
}

int StoredSettings::getInt(std::string_view key, int defaultValue) const {
    const nlohmann::json* v = find(key);
    if (!v) return defaultValue;
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        return u <= std::uint64_t(std::numeric_limits<int>::max()) ? static_cast<int>(u) : defaultValue;
    }
    if (v->is_number_integer()) {
        auto i = v->get<std::int64_t>();
        return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max() ? static_cast<int>(i)
                                                                                             : defaultValue;
    }
    return defaultValue;
}

void StoredSettings::setInt(std::string_view key, int value) { m_values[std::string(key)] = value; }

float StoredSettings::getFloat(std::string_view key, float defaultValue) const {
    const nlohmann::json* v = find(key);
    // A number beyond a float (1e39) would read as infinity: the file did not hold a usable value.
    if (!v || !v->is_number() || std::fabs(v->get<double>()) > double(std::numeric_limits<float>::max()))
        return defaultValue;
    return v->get<float>();
}

void StoredSettings::setFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::warning(fmt::format("stored settings: {} cannot hold {}; value not changed", key, value));
        return;
    }
    // Widened to double for the file; reading back narrows to the same float exactly.
    m_values[std::string(key)] = static_cast<double>(value);
}

std::string StoredSettings::getString(std::string_view key, std::string_view defaultValue) const {
    const nlohmann::json* v = find(key);
    return v && v->is_string() ? v->get<std::string>() : std::string(defaultValue);
}

void StoredSettings::setString(std::string_view key, std::string_view value) {
    m_values[std::string(key)] = std::string(value);
}

bool StoredSettings::hasKey(std::string_view key) const { return find(key) != nullptr; }

void StoredSettings::deleteKey(std::string_view key) { m_values.erase(std::string(key)); }

bool StoredSettings::save() const {
    const fs::path folder = m_path.has_parent_path() ? m_path.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Log::error(fmt::format("stored settings {}: cannot create folder {}: {}", m_path.string(), folder.string(),
                               ec.message()));
        return false;
    }

    // The temporary name is unique per process and call, so two savers never write the same file;
    // it lives in the target's folder because rename() is only atomic within one file system.
    static std::atomic<unsigned> counter{0};
    const fs::path temp =
        folder / fmt::format(".{}.{}-{}.tmp", m_path.filename().string(), ::getpid(), counter.fetch_add(1));

    // dump() escapes invalid UTF-8 instead of throwing, so a stray byte in a string cannot abort the save.
    const std::string text = m_values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!writeNewFile(temp, text)) {
        const int err = errno;
        ::unlink(temp.c_str());
        Log::error(fmt::format("stored settings {}: cannot write: {}", m_path.string(), errnoText(err)));
        return false;
    }
    if (std::rename(temp.c_str(), m_path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        Log::error(fmt::format("stored settings {}: cannot replace the old file: {}", m_path.string(), errnoText(err)));
        return false;
    }
    sweepTemporaries(folder, m_path.filename().string());
    return true;
}

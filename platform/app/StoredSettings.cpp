// platform/app/StoredSettings.cpp
#include "platform/app/StoredSettings.h"

#include <fcntl.h>
#include <signal.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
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
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "platform/core/LoadContext.h"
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

namespace {

/// Reads what can be read of a settings file the strict reader refused, member by member: each
/// value is parsed on its own, so one damaged value (a number beyond a double, a string that is
/// not UTF-8) costs that value only, and a key given twice keeps its last value. What it cannot
/// make out of the file's structure (a file cut short, not an object at all) ends the reading.
class Salvage {
public:
    Salvage(const std::string& text, const std::string& file) : m_text(text), m_file(file) {}

    /// The values read; `damage` says what ended the reading early, or is empty.
    nlohmann::json read(std::string& damage) {
        nlohmann::json out = nlohmann::json::object();
        skipSpace();
        if (m_at >= m_text.size() || m_text[m_at] != '{') {
            damage = "not a JSON object";
            return out;
        }
        ++m_at;
        for (bool first = true;; first = false) {
            skipSpace();
            if (m_at < m_text.size() && m_text[m_at] == '}' && first) {
                ++m_at;
                break;
            }
            if (m_at >= m_text.size() || m_text[m_at] != '"') return stop(out, damage, "expected a key");
            const std::size_t keyEnd = stringEnd(m_at);
            if (keyEnd == std::string::npos) return stop(out, damage, "a key is not closed");
            const std::string keyText = m_text.substr(m_at, keyEnd - m_at);
            const std::size_t keyAt = m_at;
            m_at = keyEnd;
            skipSpace();
            if (m_at >= m_text.size() || m_text[m_at] != ':') return stop(out, damage, "expected ':'");
            ++m_at;
            skipSpace();
            const std::size_t valueEnd = this->valueEnd(m_at);
            if (valueEnd == std::string::npos) return stop(out, damage, "a value is not closed");
            const std::string valueText = m_text.substr(m_at, valueEnd - m_at);
            m_at = valueEnd;
            take(out, keyText, keyAt, valueText);
            skipSpace();
            if (m_at < m_text.size() && m_text[m_at] == ',') {
                ++m_at;
                continue;
            }
            if (m_at < m_text.size() && m_text[m_at] == '}') {
                ++m_at;
                break;
            }
            return stop(out, damage, "expected ',' or '}'");
        }
        skipSpace();
        if (m_at != m_text.size()) damage = fmt::format("text after the closing brace at line {}", lineAt(m_at));
        return out;
    }

private:
    nlohmann::json& stop(nlohmann::json& out, std::string& damage, const char* what) {
        damage = m_at >= m_text.size() ? fmt::format("{}: the file ends at line {}", what, lineAt(m_at))
                                       : fmt::format("{} at line {}", what, lineAt(m_at));
        return out;
    }

    void take(nlohmann::json& out, const std::string& keyText, std::size_t keyAt, const std::string& valueText) {
        std::string error;
        auto key = parseJsonText(keyText, "key", error);
        if (!key || !key->is_string()) {
            Log::warning(fmt::format("stored settings {}: the key at line {} is not readable text; its value is dropped",
                                     m_file, lineAt(keyAt)));
            return;
        }
        const std::string name = key->get<std::string>();
        auto value = parseJsonText(valueText, "value", error);
        if (!value) {
            // "value: /: what" or "value: /: syntax error at ...: what": the part after the pointer.
            std::string why = error;
            if (auto p = why.find(": /"); p != std::string::npos)
                if (auto q = why.find(": ", p + 3); q != std::string::npos) why = why.substr(q + 2);
            Log::warning(fmt::format("stored settings {}: /{}: {}; using its default", m_file, clipForError(name),
                                     clipForError(why, 160)));
            out.erase(name);  // an earlier good value of a key given twice is not the last one either
            return;
        }
        if (out.contains(name))
            Log::warning(fmt::format("stored settings {}: /{}: '{}' is given twice; the last value is kept", m_file,
                                     clipForError(name), clipForError(name)));
        out[name] = std::move(*value);
    }

    void skipSpace() {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }
    /// One past the closing quote of the string opening at `from`; npos when it is not closed.
    std::size_t stringEnd(std::size_t from) const {
        for (std::size_t i = from + 1; i < m_text.size(); ++i) {
            if (m_text[i] == '\\') ++i;
            else if (m_text[i] == '"') return i + 1;
        }
        return std::string::npos;
    }
    /// One past the value starting at `from` (a string, a nested array or object, or a bare word
    /// such as a number); npos when it is not closed.
    std::size_t valueEnd(std::size_t from) const {
        if (from >= m_text.size()) return std::string::npos;
        const char c = m_text[from];
        if (c == '"') return stringEnd(from);
        if (c == '{' || c == '[') {
            int depth = 0;
            for (std::size_t i = from; i < m_text.size(); ++i) {
                const char d = m_text[i];
                if (d == '"') {
                    i = stringEnd(i);
                    if (i == std::string::npos) return i;
                    --i;
                } else if (d == '{' || d == '[') {
                    ++depth;
                } else if ((d == '}' || d == ']') && --depth == 0) {
                    return i + 1;
                }
            }
            return std::string::npos;
        }
        std::size_t i = from;
        while (i < m_text.size() && std::string_view(",}] \t\r\n").find(m_text[i]) == std::string_view::npos) ++i;
        return i == from ? std::string::npos : i;
    }
    std::size_t lineAt(std::size_t at) const {
        return 1 + std::size_t(std::count(m_text.begin(), m_text.begin() + std::ptrdiff_t(std::min(at, m_text.size())), '\n'));
    }

    const std::string& m_text;
    const std::string& m_file;
    std::size_t m_at = 0;
};

}  // namespace

void StoredSettings::load() {
    std::error_code ec;
    if (!fs::exists(m_path, ec)) return;  // no file yet is the normal first run
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream text;
    if (in && fs::is_regular_file(m_path, ec)) text << in.rdbuf();
    if (!in || !fs::is_regular_file(m_path, ec)) {
        // A folder, no permission: nothing to read, and nothing a save could keep either.
        Log::warning(fmt::format("stored settings {}: cannot be read; using defaults", m_path.string()));
        return;
    }
    // The strict reader also refuses a key given twice and numbers beyond a double, which the
    // plain parser accepts (the last key wins) or throws on.
    const std::string content = text.str();
    std::string error;
    auto document = parseJsonText(content, m_path.string(), error);
    if (document && document->is_object()) {
        m_values = std::move(*document);
        return;
    }
    // Damaged: every value that can still be read is kept (one warning for each that cannot), and
    // the file itself is kept beside the next one written (keepDamaged()), so that nothing the
    // player set is lost to a save that knows only the values read.
    m_damaged = true;
    std::string damage;
    m_values = Salvage(content, m_path.string()).read(damage);
    if (!damage.empty())
        Log::warning(fmt::format("stored settings {}: damaged ({}); {} values read, the rest are defaults; the file "
                                 "is kept as {}.damaged when the settings are next saved",
                                 m_path.string(), damage, m_values.size(), m_path.filename().string()));
}

void StoredSettings::keepDamaged() const {
    // The newest few damaged files: settings.json.damaged, then .damaged.1 and .damaged.2.
    constexpr int kKept = 3;
    const std::string base = m_path.string() + ".damaged";
    auto name = [&](int i) { return i == 0 ? base : fmt::format("{}.{}", base, i); };
    std::error_code ec;
    fs::remove(name(kKept - 1), ec);
    for (int i = kKept - 2; i >= 0; --i) fs::rename(name(i), name(i + 1), ec);
    // A second name for the damaged file's bytes: the rename of the new file replaces only the
    // first. Where hard links are not to be had, a copy.
    if (::link(m_path.c_str(), base.c_str()) != 0) fs::copy_file(m_path, base, fs::copy_options::overwrite_existing, ec);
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
    if (m_damaged) {
        std::error_code ec;
        if (fs::is_regular_file(m_path, ec)) keepDamaged();
        m_damaged = false;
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

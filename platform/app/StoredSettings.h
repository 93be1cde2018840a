// platform/app/StoredSettings.h — small named values kept between runs in the user's data folder.
//
// One flat JSON object per user: $XDG_DATA_HOME/zsiege/settings.json, or
// ~/.local/share/zsiege/settings.json when XDG_DATA_HOME is not set. Values change in memory and
// reach the disk only on save(), which replaces the file in one rename so that a crash never leaves
// half a file. Of a damaged file every value that can be read is kept: a damaged value is dropped
// (its reader's default is used) with one warning naming the key, a key given twice keeps its last
// value, and what cannot be read at all ends the reading with one warning. The damaged file stays
// untouched until the next save, which first keeps it as settings.json.damaged (the newest few).
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class StoredSettings {
public:
    /// Loads the settings at the user's default location (see defaultPath()).
    StoredSettings();
    /// Loads the settings kept in `file` (tests and tools pass their own).
    explicit StoredSettings(std::filesystem::path file);

    /// Where the settings of this user live: $XDG_DATA_HOME/zsiege/settings.json when that variable
    /// holds an absolute path, else $HOME/.local/share/zsiege/settings.json.
    static std::filesystem::path defaultPath();

    /// The file these settings are read from and saved to.
    const std::filesystem::path& path() const { return m_path; }

    /// The integer stored under `key`; `defaultValue` when the key is absent or holds no integer
    /// that fits an int.
    int getInt(std::string_view key, int defaultValue = 0) const;
    void setInt(std::string_view key, int value);
    /// Whether `key` holds an integer that fits an int (what getInt reads).
    bool holdsInt(std::string_view key) const;

    /// The number stored under `key` (integers are read as floats too); `defaultValue` when the key
    /// is absent or holds no number.
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    /// Stores `value`; a NaN or infinity has no JSON form, so it is refused with a warning and the
    /// old value stays.
    void setFloat(std::string_view key, float value);

    /// The text stored under `key`; `defaultValue` when the key is absent or holds no text.
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    void setString(std::string_view key, std::string_view value);

    /// Whether `key` holds a value of any type.
    bool hasKey(std::string_view key) const;
    /// Removes `key` and its value; nothing happens when it is absent.
    void deleteKey(std::string_view key);

    /// Writes every value to path(): to a temporary file in the same folder first (creating the
    /// folder), then renamed over the old file. Returns false, with an error line, when the file
    /// cannot be written; the values in memory are kept either way.
    bool save() const;

private:
    void load();
    void keepDamaged() const;
    const nlohmann::json* find(std::string_view key) const;

    std::filesystem::path m_path;
    nlohmann::json m_values = nlohmann::json::object();
    /// The file as read was damaged: the next save keeps it beside the new one first.
    mutable bool m_damaged = false;
};

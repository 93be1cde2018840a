// platform/app/DeploymentSettings.cpp
#include "platform/app/DeploymentSettings.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/scene/JsonFile.h"

namespace fs = std::filesystem;

namespace {

/// A JSON pointer segment: '~' and '/' inside a key are escaped so the path stays unambiguous.
std::string pointerSegment(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

}  // namespace

void DeploymentSettings::refuse(std::string line) {
    Log::error(line);
    m_error = std::move(line);
}

DeploymentSettings::DeploymentSettings(const fs::path& dataDir) {
    const fs::path file = dataDir / fileName;
    const std::string name = file.string();

    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::warning(fmt::format("{}: not found; deployment settings (store address, ad identifiers) are empty", name));
        return;
    }
    std::stringstream text;
    text << in.rdbuf();

    std::string error;
    auto parsed = parseJsonText(text.str(), name, error);
    if (!parsed) {
        // A syntax error reads "<file>: /: syntax error at line ..."; say plainly that it is no JSON.
        const std::string syntax = name + ": /: syntax error";
        if (error.rfind(syntax, 0) == 0) error = name + ": /: not valid JSON: " + error.substr(name.size() + 5);
        refuse(error);
        return;
    }
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) {
        refuse(fmt::format("{}: /: expected an object of strings, found {}", name, doc.type_name()));
        return;
    }

    // Everything is checked before anything is kept: a half-read deployment would pair, say, a
    // real store address with placeholder ad identifiers.
    std::map<std::string, std::string, std::less<>> values;
    for (auto& [key, value] : doc.items()) {
        if (!value.is_string()) {
            refuse(fmt::format("{}: /{}: expected a string, found {}", name, pointerSegment(clipForError(key)),
                               value.type_name()));
            return;
        }
        values.emplace(key, value.get<std::string>());
    }
    m_values = std::move(values);
    m_loaded = true;
}

std::string DeploymentSettings::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? std::string(defaultValue) : it->second;
}

bool DeploymentSettings::hasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

// platform/scene/JsonFile.h — reading data files with error lines a person can act on.
#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

/// Parses a JSON file. On failure returns nullopt and sets `error` to
/// "file: /: syntax error at line L, column C: ..." or "file: cannot be read".
/// `displayName` is the name used in the error line (the path as the data names it).
std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, const std::string& displayName,
                                           std::string& error);
std::optional<nlohmann::json> parseJsonText(const std::string& text, const std::string& displayName,
                                            std::string& error);

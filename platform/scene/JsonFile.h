// platform/scene/JsonFile.h — reading data files with error lines a person can act on.
//
// Every data file a user can edit (scenes, templates, animator controllers, the build list, input
// scripts, stored and deployment settings) is parsed here, so that the same faults are refused the
// same way everywhere: a syntax error names its line and column; a number beyond a double, a key
// given twice in one object and nesting deeper than kMaxJsonDepth are refused with the JSON pointer
// of the value. The parser itself never throws out of these functions.
#pragma once
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/LoadContext.h"  // clipForError

/// Arrays and objects nested deeper than this are refused: the loaders walk trees recursively,
/// and no file of the game comes near it.
inline constexpr std::size_t kMaxJsonDepth = 64;

/// Parses a JSON file. On failure returns nullopt and sets `error` to
/// "file: /: syntax error at line L, column C: ...", "file: /pointer: what is wrong" or
/// "file: /: cannot be read". `displayName` is the name used in the error line (the path as the
/// data names it).
std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, const std::string& displayName,
                                           std::string& error);
std::optional<nlohmann::json> parseJsonText(const std::string& text, const std::string& displayName,
                                            std::string& error);

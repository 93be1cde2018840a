// platform/scene/JsonFile.cpp
#include "platform/scene/JsonFile.h"

#include <fstream>
#include <sstream>

std::optional<nlohmann::json> parseJsonText(const std::string& text, const std::string& displayName,
                                            std::string& error) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser reports a byte offset; people read lines and columns.
        std::size_t line = 1, column = 1;
        const std::size_t end = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        // Keep only the parser's own explanation after its "syntax error ... - " prefix.
        if (auto p = what.find(" - "); p != std::string::npos) what = what.substr(p + 3);
        error = displayName + ": /: syntax error at line " + std::to_string(line) + ", column " +
                std::to_string(column) + ": " + what;
        return std::nullopt;
    }
}

std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, const std::string& displayName,
                                           std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = displayName + ": /: cannot be read";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseJsonText(ss.str(), displayName, error);
}

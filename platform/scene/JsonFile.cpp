// platform/scene/JsonFile.cpp
#include "platform/scene/JsonFile.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

using json = nlohmann::json;

/// Builds the document from the parser's events, refusing what the library would accept silently
/// (a key given twice: the last would win) or answer with an exception the loaders do not expect
/// (a number beyond a double), and nesting deep enough to exhaust the stack of a recursive reader.
class StrictBuilder : public nlohmann::json_sax<json> {
public:
    explicit StrictBuilder(json& root) : m_root(root) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override { return put(std::move(v)); }
    bool binary(binary_t&) override { return failAt(pointer(), "binary values are not JSON text"); }

    bool start_object(std::size_t) override {
        if (!put(json::object())) return false;
        return open();
    }
    bool key(string_t& k) override {
        json& object = *m_stack.back().value;
        if (object.contains(k)) {
            m_stack.back().key = k;
            return failAt(pointer(), fmt::format("'{}' is given twice in one object", clipForError(k)));
        }
        m_stack.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        if (!put(json::array())) return false;
        return open();
    }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) override {
        m_position = position;
        if (ex.id == 406) {
            // Only a float token overflows (integers that do not fit become floats).
            return failAt(pointer(), fmt::format("number {} lies beyond a double (about -1.8e308 to 1.8e308)",
                                                 clipForError(token)));
        }
        m_syntax = true;
        m_message = ex.what();
        return false;
    }

    bool syntaxError() const { return m_syntax; }
    std::size_t position() const { return m_position; }
    const std::string& message() const { return m_message; }

private:
    struct Level {
        json* value;
        std::string key;  ///< the key being read, in an object
    };

    /// The JSON pointer of the value about to be stored (`pending`), or of the container just
    /// stored and opened: an array's last element is the one being read.
    std::string pointer(bool pending = true) const {
        std::string p;
        for (std::size_t i = 0; i < m_stack.size(); ++i) {
            const Level& l = m_stack[i];
            const bool inner = pending && i + 1 == m_stack.size();
            std::string segment = l.value->is_object() ? clipForError(l.key)
                                                       : std::to_string(l.value->size() - (inner ? 0 : 1));
            p += '/';
            for (char c : segment) {
                if (c == '~') p += "~0";
                else if (c == '/') p += "~1";
                else p += c;
            }
        }
        return p.empty() ? "/" : p;
    }

    bool put(json&& v) {
        if (m_stack.empty()) {
            m_root = std::move(v);
            m_last = &m_root;
            return true;
        }
        json& parent = *m_stack.back().value;
        if (parent.is_object()) {
            m_last = &(parent[m_stack.back().key] = std::move(v));
        } else {
            parent.push_back(std::move(v));
            m_last = &parent.back();
        }
        return true;
    }
    bool open() {
        if (m_stack.size() >= kMaxJsonDepth)
            return failAt(pointer(false), fmt::format("nested deeper than {} levels", kMaxJsonDepth));
        m_stack.push_back({m_last, {}});
        return true;
    }
    bool close() {
        m_stack.pop_back();
        return true;
    }
    bool failAt(const std::string& where, const std::string& what) {
        // Sixty-four levels of long keys would make a long pointer even with each key clipped.
        m_message = clipForError(where, 200) + ": " + what;
        return false;
    }

    json& m_root;
    json* m_last = nullptr;
    std::vector<Level> m_stack;
    bool m_syntax = false;
    std::size_t m_position = 0;
    std::string m_message;
};

}  // namespace

std::optional<nlohmann::json> parseJsonText(const std::string& text, const std::string& displayName,
                                            std::string& error) {
    json document;
    StrictBuilder builder(document);
    bool ok = false;
    try {
        ok = json::sax_parse(text, &builder);
    } catch (const std::exception& e) {
        // The SAX parser reports through parse_error; anything else is the library's own surprise.
        error = displayName + ": /: cannot be parsed: " + clipForError(e.what(), 120);
        return std::nullopt;
    }
    if (ok) return document;
    const std::string& name = displayName;
    if (!builder.syntaxError()) {
        error = name + ": " + builder.message();
        return std::nullopt;
    }
    // The parser reports a byte offset; people read lines and columns.
    std::size_t line = 1, column = 1;
    const std::size_t end = std::min<std::size_t>(builder.position() == 0 ? 0 : builder.position() - 1, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    std::string what = builder.message();
    // Keep only the parser's own explanation after its "syntax error ... - " prefix; it quotes the
    // last token read, which can be a whole long string.
    if (auto p = what.find(" - "); p != std::string::npos) what = what.substr(p + 3);
    error = name + ": /: syntax error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
            clipForError(what, 160);
    return std::nullopt;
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

// platform/core/LoadContext.cpp
#include "platform/core/LoadContext.h"

std::string clipForError(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // Cut on a UTF-8 character boundary so the line stays valid text.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...(" + std::to_string(text.size()) + " characters)";
}

namespace {

/// Shortens every '...' quoted run of a message; the text around the quotes is ours and short.
std::string clipQuoted(std::string_view message) {
    std::string out;
    std::size_t pos = 0;
    while (pos < message.size()) {
        const std::size_t open = message.find('\'', pos);
        const std::size_t close = open == std::string_view::npos ? open : message.find('\'', open + 1);
        if (close == std::string_view::npos) {
            out += message.substr(pos);
            break;
        }
        out += message.substr(pos, open + 1 - pos);
        // A run clipped already (an error line from a nested file) is about 70 characters: keep it.
        const std::string_view quoted = message.substr(open + 1, close - open - 1);
        out += quoted.size() > 80 ? clipForError(quoted) : std::string(quoted);
        out += '\'';
        pos = close + 1;
    }
    return out;
}

}  // namespace

void LoadContext::push(std::string_view key) {
    // JSON pointer escaping: "~" and "/" inside a key.
    std::string k;
    for (char c : clipForError(key)) {
        if (c == '~') k += "~0";
        else if (c == '/') k += "~1";
        else k += c;
    }
    m_path.push_back(std::move(k));
}

void LoadContext::push(std::size_t index) { m_path.push_back(std::to_string(index)); }

std::string LoadContext::pointer() const {
    if (m_path.empty()) return "/";
    std::string p;
    for (auto& s : m_path) p += "/" + s;
    return p;
}

bool LoadContext::fail(std::string_view message) {
    if (m_error.empty()) m_error = m_file + ": " + pointer() + ": " + clipQuoted(message);
    return false;
}

// platform/core/LoadContext.cpp
#include "platform/core/LoadContext.h"

void LoadContext::push(std::string_view key) {
    // JSON pointer escaping: "~" and "/" inside a key.
    std::string k;
    for (char c : key) {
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
    if (m_error.empty()) m_error = m_file + ": " + pointer() + ": " + std::string(message);
    return false;
}

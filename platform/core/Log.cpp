// platform/core/Log.cpp
#include "platform/core/Log.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/LoadContext.h"  // clipForError

namespace {

// Holds the process-wide sinks and line counts, and passes each written line to the sinks in the
// order they were added. The level shortcuts all go through write, which counts first and then
// delivers. A LogCapture is itself a sink: it registers when built, stores a copy of each line,
// and unregisters when destroyed; its queries scan what it has stored.
struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    std::int64_t errors = 0;
    std::int64_t warnings = 0;
};

LogState& state() {
    // Process-wide: the program has one log, whatever world writes to it.
    static LogState s;
    return s;
}

}  // namespace

void Log::debug(std::string_view text) { write(LogLevel::Debug, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
    // A line naming something of the data (an object's path, a key) can be as long as the data
    // made it: warnings and errors stay lines a person reads, however long a name is.
    constexpr std::size_t kMaxProblemLine = 2000;
    std::string clipped;
    if (level != LogLevel::Debug && text.size() > kMaxProblemLine) {
        clipped = clipForError(text, kMaxProblemLine);
        text = clipped;
    }
    auto& s = state();
    if (level == LogLevel::Error) ++s.errors;
    if (level == LogLevel::Warning) ++s.warnings;
    // A sink may add or remove sinks while it runs; iterate over a copy of the ids.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks) sink(level, text);
}

int Log::addSink(Sink sink) {
    auto& s = state();
    // Ids count up and are not handed out again after a removal, so removing an old id can't hit a
    // newer sink.
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    auto& v = state().sinks;
    v.erase(std::remove_if(v.begin(), v.end(), [id](auto& p) { return p.first == id; }), v.end());
}

std::int64_t Log::errorCount() { return state().errors; }
std::int64_t Log::warningCount() { return state().warnings; }
void Log::resetCounts() {
    state().errors = 0;
    state().warnings = 0;
}

std::string Log::formatLine(LogLevel level, std::string_view text) {
    switch (level) {
        case LogLevel::Debug: return std::string(text);
        case LogLevel::Warning: return "warning: " + std::string(text);
        case LogLevel::Error: return "error: " + std::string(text);
    }
    return std::string(text);
}

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why captures can't be copied.
    m_id = Log::addSink([this](LogLevel level, std::string_view text) {
        // The view is copied into a string because the caller's text may be gone after the call.
        m_lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { Log::removeSink(m_id); }

std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& l : m_lines)
        if (l.level == level) out.push_back(l.text);
    return out;
}

int LogCapture::count(LogLevel level, std::string_view fragment) const {
    int n = 0;
    for (auto& l : m_lines)
        if (l.level == level && (fragment.empty() || l.text.find(fragment) != std::string::npos)) ++n;
    return n;
}

bool LogCapture::contains(std::string_view fragment) const {
    // Searches lines of every level, unlike count.
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [&](auto& l) { return l.text.find(fragment) != std::string::npos; });
}

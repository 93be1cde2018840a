// platform/core/Log.h — the engine's debug/warning/error log.
//
// Every line goes to each registered sink. Headless runs add a standard-output sink; tests add a
// capture sink. Messages are plain text: callers format with fmt using literal format strings, so
// object names and other data never act as format strings.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel : std::uint8_t { Debug, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void debug(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    /// Registers a sink; returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);

    /// Error lines written since the process started (or since resetCounts).
    static std::int64_t errorCount();
    static std::int64_t warningCount();
    static void resetCounts();

    /// The line as the standard-output sink prints it: debug lines as they are, warnings and
    /// errors with a "warning: " / "error: " prefix.
    static std::string formatLine(LogLevel level, std::string_view text);
};

/// Collects every line logged while it lives (a test fixture). Nested captures all receive.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return m_lines; }
    /// Lines of one level, in order.
    std::vector<std::string> texts(LogLevel level) const;
    /// How many lines of this level contain the fragment (all lines when it is empty).
    int count(LogLevel level, std::string_view fragment = {}) const;
    bool contains(std::string_view fragment) const;
    void clear() { m_lines.clear(); }

private:
    int m_id;
    std::vector<Line> m_lines;
};

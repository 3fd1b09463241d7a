#pragma once
// Three-level plain-text log: every line goes to a ring buffer that tests read, and to stderr
// unless it is a Detail.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);
    // An information line of the game's own bookkeeping ("EndDrag", a bare number): kept for whoever
    // reads the log, never echoed, since it tells a player or a tester watching the console nothing.
    static void Detail(std::string_view text) { Write(LogLevel::Info, text, false); }
    static void Write(LogLevel level, std::string_view text, bool echo);

    // Oldest first; at most Capacity lines are kept.
    static std::vector<LogLine> Lines();
    static void Clear();
    // Number of kept lines at `level` whose text contains `part` (any level when level is omitted).
    static int Count(std::string_view part);
    static int Count(LogLevel level, std::string_view part = {});
    static bool Contains(std::string_view part) { return Count(part) > 0; }

    // Tests and the headless benchmark turn stderr echo off; the ring buffer always fills.
    static void SetEcho(bool echo);
    static void SetMinimumEchoLevel(LogLevel level);

    // Whether each raster made is logged with what it is (CD_LOG_RASTERS set, or the page asks), to
    // find what a battle still rasterises after its warm-up.
    static bool TraceRasters();
    static void SetTraceRasters(bool on);

    static constexpr std::size_t Capacity = 2048;
};

}  // namespace platform

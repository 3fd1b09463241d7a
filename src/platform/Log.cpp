/*
 * Keeps the most recent log lines in one process-wide ring and echoes a chosen part of them to
 * stderr. Writes land in the ring first; the echo is then decided by the caller's flag, the global
 * switch and the minimum level, so silencing the console loses nothing for a reader of the ring.
 * Searches work on a copy of the kept lines.
 */
#include "platform/Log.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

struct Ring {
    std::array<LogLine, Log::Capacity> lines;
    std::size_t next = 0;
    std::size_t count = 0;
    bool echo = true;
    LogLevel minEcho = LogLevel::Info;
};

Ring& ring() {
    static Ring r;
    return r;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    Write(level, text, true);
}

void Log::Write(LogLevel level, std::string_view text, bool echo) {
    Ring& r = ring();
    LogLine& slot = r.lines[r.next];
    slot.level = level;
    slot.text.assign(text);  // reuses the slot's buffer once the ring has wrapped
    r.next = (r.next + 1) % Capacity;
    if (r.count < Capacity) ++r.count;
    // The level test relies on the order in which LogLevel declares its values.
    if (echo && r.echo && level >= r.minEcho) {
        std::fprintf(stderr, "[%s] %.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    }
}

std::vector<LogLine> Log::Lines() {
    Ring& r = ring();
    std::vector<LogLine> out;
    out.reserve(r.count);
    // Adding Capacity first keeps the unsigned subtraction from going below zero. After 2050
    // writes next is 2 and count 2048, so start is 2, the oldest line.
    std::size_t start = (r.next + Capacity - r.count) % Capacity;
    for (std::size_t i = 0; i < r.count; ++i) out.push_back(r.lines[(start + i) % Capacity]);
    return out;
}

void Log::Clear() {
    ring().count = 0;
    ring().next = 0;
}

int Log::Count(std::string_view part) {
    int n = 0;
    for (const LogLine& l : Lines())
        if (l.text.find(part) != std::string::npos) ++n;
    return n;
}

int Log::Count(LogLevel level, std::string_view part) {
    int n = 0;
    for (const LogLine& l : Lines())
        if (l.level == level && l.text.find(part) != std::string::npos) ++n;
    return n;
}

void Log::SetEcho(bool echo) {
    ring().echo = echo;
}
void Log::SetMinimumEchoLevel(LogLevel level) {
    ring().minEcho = level;
}

namespace {
// -1 means undecided: the environment is read once, unless SetTraceRasters sets the value first.
int traceRasters = -1;
}

bool Log::TraceRasters() {
    if (traceRasters < 0) traceRasters = std::getenv("CD_LOG_RASTERS") ? 1 : 0;
    return traceRasters == 1;
}

void Log::SetTraceRasters(bool on) {
    traceRasters = on ? 1 : 0;
}

}  // namespace platform

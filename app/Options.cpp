#include "Options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace app {

namespace {
template <class T>
bool parseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

const char* Usage() {
    return "usage: castle-defence [--headless] [--seconds S | --frames N] [--screenshot FILE.png]\n"
           "                      [--seed N] [--store FILE] [--dump-store] [--content DIR]\n"
           "                      [--level N] [--hold] [--demo] [--help]\n";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = "option " + std::string(a) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--hold") {
            o.hold = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--dump-store") {
            o.dumpStore = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, s) || !(s >= 0))
                return error = "--seconds: expected a number of seconds, got \"" + std::string(v) + "\"",
                       false;
            o.seconds = s;
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, n) || n < 0)
                return error = "--frames: expected a whole number, got \"" + std::string(v) + "\"", false;
            o.frames = n;
        } else if (a == "--seed") {
            std::uint64_t n = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, n))
                return error = "--seed: expected a whole number, got \"" + std::string(v) + "\"", false;
            o.seed = n;
            o.seedGiven = true;
        } else if (a == "--level") {
            int n = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, n) || n < 1)
                return error = "--level: expected a level number from 1, got \"" + std::string(v) + "\"",
                       false;
            o.level = n;
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            o.screenshot = v;
        } else if (a == "--store") {
            if (!value(v)) return false;
            o.store = v;
        } else if (a == "--content") {
            if (!value(v)) return false;
            o.content = v;
        } else {
            error = "unknown option " + std::string(a);
            return false;
        }
    }
    if (o.seconds && o.frames) return error = "--seconds and --frames cannot be used together", false;
    return true;
}

}  // namespace app

/*
 * Turns the command line into an Options value and refuses what cannot work before a run begins.
 * ParseOptions looks only at the text: it walks the arguments once, filling the options as it
 * goes, then tests the combinations. CheckOptions takes a filled Options and asks the file system
 * whether the named paths can be used. Both stop at the first problem, put a one-line message in
 * `error` and return false.
 */
#include "Options.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/Format.h"

namespace app {

namespace {
// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12x" leaves `end` at the x and fails. Leading spaces and a plus sign are refused, and so is a
// value too large for T. `out` may already be changed when this returns false, so callers parse
// into a local first.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string inQuotes(std::string_view v) {
    return platform::Joined({"\"", v, "\""});
}
}  // namespace

// Written by hand: nothing ties this text to the branches in ParseOptions, so a new option has to
// be added in both.
const char* Usage() {
    return "usage: castle-defence [--headless] [--seconds S | --frames N] [--screenshot FILE.png]\n"
           "                      [--screenshot-width W] [--seed N] [--store FILE] [--dump-store]\n"
           "                      [--content DIR] [--level N] [--hold | --autoplay | --idle]\n"
           "                      [--battles N] [--battle-seconds S] [--offer-wait S] [--autoplay-without "
           "WHAT]\n"
           "                      [--until offer|hint|end|map] [--demo] [--help]\n"
           "       castle-defence --check-content [--content DIR]\n";
}

// On false, `o` keeps whatever was read before the problem, so it should not be used. `return
// error = ..., false` stores the message, then the comma operator makes the result false.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    std::vector<std::string_view> given;  // options that take a value, once each
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument as the value of `a` and moves `i` past it, so the loop does not
        // read it as an option. A leading dash makes no difference: in "--until --hold" the value
        // is "--hold", which --until then refuses.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = "option " + std::string(a) + " needs a value";
                return false;
            }
            // A second value would quietly win over the first: say so instead.
            if (std::find(given.begin(), given.end(), a) != given.end()) {
                error = std::string(a) + " is given twice";
                return false;
            }
            given.push_back(a);
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--hold") {
            o.hold = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--idle") {
            o.idle = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--check-content") {
            o.checkContent = true;
        } else if (a == "--dump-store") {
            o.dumpStore = true;
        } else if (a == "--help" || a == "-h") {
            // Only sets a flag; parsing goes on, so a mistake elsewhere on the line is still
            // reported.
            o.help = true;
        } else if (a == "--seconds" || a == "--battle-seconds" || a == "--offer-wait") {
            // The range test asks for "inside" and negates it, because "nan" parses too and
            // compares false with everything; `s < 0 || s > MaxSeconds` would let it through. Zero
            // is accepted. The three fields share this branch, and the conditional at its end
            // picks the one to assign.
            double s = 0;
            if (!value(v)) return false;
            // "inf" and "1e308" parse, but no frame budget holds them.
            if (!parseNumber(v, s) || !(s >= 0 && s <= MaxSeconds))
                return error = std::string(a) + ": expected a number of seconds from 0 to 10000000, got " +
                               inQuotes(v),
                       false;
            (a == "--seconds" ? o.seconds : a == "--battle-seconds" ? o.battleSeconds : o.offerWait) = s;
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, n) || n < 0)
                return error = "--frames: expected a whole number, got \"" + std::string(v) + "\"", false;
            o.frames = n;
        } else if (a == "--seed") {
            // Read as unsigned, so "-1" is refused instead of wrapping to a huge seed.
            std::uint64_t n = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, n))
                return error = "--seed: expected a whole number, got \"" + std::string(v) + "\"", false;
            o.seed = n;
            o.seedGiven = true;
        } else if (a == "--screenshot-width") {
            int n = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, n) || n < 1 || n > 1080)
                return error = "--screenshot-width: expected a width from 1 to 1080, got " + inQuotes(v),
                       false;
            o.screenshotWidth = n;
        } else if (a == "--until") {
            if (!value(v)) return false;
            if (v != "offer" && v != "end" && v != "hint" && v != "map")
                return error = "--until: expected offer, hint, end or map, got " + inQuotes(v), false;
            o.until = v;
        } else if (a == "--autoplay-without") {
            if (!value(v)) return false;
            // A comma list, so one option says all.
            for (std::size_t at = 0; at <= v.size();) {
                // With no comma left, find gives npos and min turns it into the end of the text.
                // For "castle-upgrade,castle-powerups" (30 characters) the pieces are 0 to 14 and
                // 15 to 30, then `at` is 31 and the loop ends. Because the loop also runs at `at
                // == v.size()`, an empty list or a trailing comma yields an empty piece, which is
                // refused.
                const std::size_t end = std::min(v.find(',', at), v.size());
                const std::string_view what = v.substr(at, end - at);
                if (what == "castle-upgrade")
                    o.withoutCastleUpgrade = true;
                else if (what == "castle-powerups")
                    o.withoutCastlePowerups = true;
                else
                    return error = "--autoplay-without: expected castle-upgrade or castle-powerups, got " +
                                   inQuotes(what),
                           false;
                at = end + 1;
            }
        } else if (a == "--level") {
            // Only the lower bound is tested here; LoadGame passes the number to SetLevelOverride
            // and fails if that refuses it.
            int n = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, n) || n < 1)
                return error = "--level: expected a level number from 1, got \"" + std::string(v) + "\"",
                       false;
            o.level = n;
        } else if (a == "--battles") {
            int n = 0;
            if (!value(v)) return false;
            if (!parseNumber(v, n) || n < 1)
                return error = "--battles: expected a number of battles from 1, got " + inQuotes(v), false;
            o.battles = n;
        } else if (a == "--screenshot" || a == "--store" || a == "--content") {
            if (!value(v)) return false;
            // An empty name would quietly mean the default: the player's own store, say.
            if (v.empty()) return error = std::string(a) + ": expected a path, got \"\"", false;
            (a == "--screenshot" ? o.screenshot : a == "--store" ? o.store : o.content) = v;
        } else {
            error = "unknown option " + std::string(a);
            return false;
        }
    }
    if (o.checkContent) {
        // Anything else would be ignored: a run that plays nothing.
        for (int i = 1; i < argc; ++i) {
            // Skips the folder after --content, so its name is not taken for an option. The first
            // pass has already made sure that a value is there.
            const std::string_view a = argv[i];
            if (a == "--content")
                ++i;
            else if (a != "--check-content")
                return error = "--check-content takes only --content, not " + std::string(a), false;
        }
    }
    // The combinations are tested after the loop, so the order of the options does not matter.
    // What counts is whether an option was given, not its value: "--seconds 0" still clashes with
    // --frames.
    if (o.seconds && o.frames) return error = "--seconds and --frames cannot be used together", false;
    if (int(o.hold) + int(o.autoplay) + int(o.idle) > 1)
        return error = "--hold, --autoplay and --idle cannot be used together", false;
    if (o.battles && !o.autoplay && !o.idle) return error = "--battles needs --autoplay or --idle", false;
    if (o.battleSeconds && !o.autoplay && !o.idle)
        return error = "--battle-seconds needs --autoplay or --idle", false;
    if (o.offerWait && !o.hold) return error = "--offer-wait needs --hold", false;
    if ((o.withoutCastleUpgrade || o.withoutCastlePowerups) && !o.autoplay)
        return error = "--autoplay-without needs --autoplay", false;
    if (o.dumpStore) {
        // It prints the store and plays nothing: an option that would play is a mistake to say.
        const char* playing = o.level                                             ? "--level"
                              : o.hold                                            ? "--hold"
                              : o.autoplay                                        ? "--autoplay"
                              : o.idle                                            ? "--idle"
                              : o.offerWait                                       ? "--offer-wait"
                              : o.withoutCastleUpgrade || o.withoutCastlePowerups ? "--autoplay-without"
                              : o.demo                                            ? "--demo"
                              : o.seconds                                         ? "--seconds"
                              : o.frames                                          ? "--frames"
                              : !o.until.empty()                                  ? "--until"
                              : !o.screenshot.empty()                             ? "--screenshot"
                                                                                  : nullptr;
        // Names the first match in the list's order, not the command line's: "--demo --level 2"
        // reports --level. --battles and --battle-seconds need no entry, since the tests above let
        // them pass only with --autoplay or --idle.
        if (playing)
            return error = std::string("--dump-store plays nothing: it cannot be used with ") + playing,
                   false;
    }
    return true;
}

bool CheckOptions(const Options& o, std::string& error) {
    namespace fs = std::filesystem;
    // Passing an error code selects the overloads that do not throw. It is not read afterwards: a
    // folder that cannot be examined simply counts as no folder.
    std::error_code ec;
    // The store is a settings file or none yet: a folder or a device named by mistake is never
    // opened, moved aside or written over.
    if (!o.store.empty() && o.store != ":memory:") {
        // A path that does not exist yet passes. Links are followed, so a link to a regular file
        // is accepted as well.
        const fs::file_status st = fs::status(o.store, ec);
        if (fs::exists(st) && !fs::is_regular_file(st))
            return error = "--store: " + inQuotes(o.store) + " is " +
                           (fs::is_directory(st) ? "a folder, not a settings file" : "not a regular file"),
                   false;
    }
    if (!o.content.empty() && !fs::is_directory(o.content, ec))
        return error = "--content: no folder " + inQuotes(o.content), false;
    if (!o.screenshot.empty()) {
        // A bare name such as "shot.png" has no parent path, so the current folder is tested
        // instead; "out/shot.png" tests "out".
        const fs::path shot(o.screenshot);
        const fs::path folder = shot.has_parent_path() ? shot.parent_path() : fs::path(".");
        if (!fs::is_directory(folder, ec))
            return error = "--screenshot: no folder " + inQuotes(folder.string()) + " for " +
                           inQuotes(o.screenshot),
                   false;
        if (fs::is_directory(shot, ec))
            return error = "--screenshot: " + inQuotes(o.screenshot) + " is a folder", false;
        // Comes after the folder test, so a missing folder gets its own message and this one is
        // left for cases such as missing rights, with the system's reason from errno.
        if (::access(folder.c_str(), W_OK) != 0)
            return error = "--screenshot: cannot write into " + inQuotes(folder.string()) + " (" +
                           std::strerror(errno) + ")",
                   false;
    }
    return true;
}

}  // namespace app

/*
 * Turns calls for outside services into local effects: event lines, opened web pages and rumble.
 * Publishing and analytics calls funnel through WriteEvent, which builds one JSON object and hands
 * it to the sink, where it goes to a lazily opened file and a short in-memory list. The sink and
 * the haptic device are each a single object shared by the whole program and set up on first use.
 * A headless run opens neither a browser nor a haptic device. DataFolder chooses where the default
 * event file lives and first brings over data from the earlier folder.
 */
#include "platform/Services.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/WebStorage.h"

namespace platform {
namespace {

struct EventSink {
    std::string path;  // empty: not chosen yet, use the default
    std::FILE* file = nullptr;
    std::string warnedPath;
    std::deque<std::string> recent;
    bool browserEnabled = true;

    // The sink is a static object, so this runs at normal program exit.
    ~EventSink() { CloseFile(); }

    void CloseFile() {
        if (file) std::fclose(file);
        // Append opens a file only while this is null, so clearing it makes the next event reopen
        // and a second CloseFile harmless.
        file = nullptr;
    }

    void Append(const std::string& line) {
        if (!file && path != ":memory:") {
            // The default is stored once resolved, so later events do not look up the data folder
            // again.
            if (path.empty()) path = DataFolder() + "events.jsonl";
            std::error_code ec;
            std::filesystem::path parent = std::filesystem::path(path).parent_path();
            if (!parent.empty()) std::filesystem::create_directories(parent, ec);
            file = std::fopen(path.c_str(), "a");
            // Opening is tried again at each event, but a path that failed last time is not warned
            // about twice.
            if (!file && warnedPath != path) {
                warnedPath = path;
                Log::Warning("events: cannot open " + path + " (" + std::strerror(errno) +
                             "); events are not saved");
            }
        }
        if (file) {
            std::fputs(line.c_str(), file);
            std::fputc('\n', file);
            std::fflush(file);
            DataChanged();
        }
        // Kept whether or not the file could be opened. With a capacity of 256, the 257th line
        // pushes out the first.
        recent.push_back(line);
        if (recent.size() > Services::RecentCapacity) recent.pop_front();
    }
};

EventSink& sink() {
    static EventSink s;
    return s;
}

bool headless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Only `s` is folded, and only A to Z, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The URL ends up as one argument of a helper program, so only plain web addresses go through.
bool isWebUrl(std::string_view url) {
    std::size_t scheme = startsWithNoCase(url, "https://") ? 8 : startsWithNoCase(url, "http://") ? 7 : 0;
    if (scheme == 0 || url.size() == scheme || url[scheme] == '/') return false;
    for (char c : url) {
        // Where char is signed, a UTF-8 byte above 0x7f would be negative and fail the test below;
        // unsigned, it passes.
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

struct Device {
    SDL_Haptic* haptic = nullptr;
    bool tried = false;  // opening failed or found nothing: do not ask SDL on every request
    // Set only when Open started SDL's haptic subsystem, so Shutdown does not stop one that other
    // code started.
    bool ownsSubsystem = false;
    int requests = 0;
};

Device& device() {
    static Device d;
    return d;
}

SDL_Haptic* Open(Device& d) {
    if (d.haptic || d.tried) return d.haptic;
    // Set before the first attempt, so every early return below also counts as tried until
    // Shutdown clears it.
    d.tried = true;
    if (headless()) return nullptr;
    if (SDL_WasInit(SDL_INIT_HAPTIC) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
            Log::Info(std::string("haptics: none (") + SDL_GetError() + ")");
            return nullptr;
        }
        d.ownsSubsystem = true;
    }
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        // A haptic device need not support rumble, and SDL wants RumbleInit before RumblePlay. One
        // that fails either is closed and the next is tried.
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            d.haptic = h;
            return h;
        }
        SDL_HapticClose(h);
    }
    return nullptr;
}

// Earlier builds kept the player's data in <base>/studio/castle-defence/, under a placeholder
// name; the game's own folder is <base>/castle-defence/. What is there moves over once, the store
// last, so a start cut off halfway finds the rest at the next one. A folder that already holds a
// store keeps it, and the earlier one is left where it is. Returns the folder the data is in.
std::string MoveEarlierData(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The trailing '/' makes parent_path drop only the slash: "/b/castle-defence/" gives `to`
    // "/b/castle-defence" and `from` "/b/studio/castle-defence".
    const fs::path to = fs::path(folder).parent_path();
    const fs::path from = to.parent_path() / "studio" / to.filename();
    if (!fs::is_regular_file(from / "settings.db", ec) ||
        fs::exists(fs::symlink_status(to / "settings.db", ec)))
        return folder;
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        const fs::path name = entry.path().filename();
        // symlink_status does not follow links, so even a dangling link counts as present and is
        // not overwritten.
        if (name == "settings.db" || fs::exists(fs::symlink_status(to / name, ec))) continue;
        fs::rename(entry.path(), to / name, ec);
    }
    fs::rename(from / "settings.db", to / "settings.db", ec);
    if (ec) {
        Log::Warning("data: cannot move the saved progress from " + from.string() + " to " + to.string() +
                     " (" + ec.message() + "); it is played where it is");
        return from.string() + "/";
    }
    fs::remove(from, ec);                // only once empty
    fs::remove(from.parent_path(), ec);  // the same
    Log::Info("data: moved the saved progress from " + from.string() + " to " + to.string());
    DataChanged();
    return folder;
}

}  // namespace

std::string DataFolder() {
    // No organisation folder: the game's own name is the whole of it.
    char* pref = SDL_GetPrefPath("", "castle-defence");
    if (!pref) return "./";
    std::string folder = pref;
    SDL_free(pref);
    if (folder.empty()) return "./";
    // Callers append a bare file name, and MoveEarlierData would take the parent folder instead
    // without this slash.
    if (folder.back() != '/') folder += '/';
    return MoveEarlierData(folder);
}

void Services::SetEventsPath(std::string path) {
    EventSink& s = sink();
    // Without closing, Append would go on writing to the old file. An empty path brings back the
    // default.
    s.CloseFile();
    s.path = std::move(path);
}

std::string Services::EventsPath() {
    EventSink& s = sink();
    return s.path.empty() ? DataFolder() + "events.jsonl" : s.path;
}

void Services::WriteEvent(std::string_view name, const EventParams* params, long long mission) {
    // The ordered type keeps keys as inserted, where plain json would sort them. A key repeated in
    // `params` keeps its first place and takes the last value.
    nlohmann::ordered_json line;
    line["event"] = name;
    if (mission >= 0) line["mission"] = mission;
    if (params) {
        nlohmann::ordered_json p = nlohmann::ordered_json::object();
        // No structured binding here: the web build's compiler cannot capture one in a lambda.
        for (const auto& entry : *params) {
            const auto& key = entry.first;
            std::visit([&p, &key](const auto& v) { p[key] = v; }, entry.second);
        }
        line["params"] = std::move(p);
    }
    line["time"] = static_cast<long long>(std::time(nullptr));
    // Indent -1 keeps the object on one line, with newlines in texts escaped, so one line is one
    // event. Invalid UTF-8 is replaced; the default handler would throw.
    sink().Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::vector<std::string> Services::RecentEvents() {
    const auto& r = sink().recent;
    return {r.begin(), r.end()};
}

void Services::ClearRecentEvents() {
    sink().recent.clear();
}

void Services::SetBrowserEnabled(bool enabled) {
    sink().browserEnabled = enabled;
}
bool Services::BrowserEnabled() {
    return sink().browserEnabled && !headless();
}

void Publishing::Setup() {
    Services::WriteEvent("publishing_setup");
}
void Publishing::MissionStarted(int missionNumber, const EventParams& params) {
    Services::WriteEvent("mission_started", &params, missionNumber);
}
void Publishing::MissionComplete(const EventParams& params) {
    // No mission number is passed, so the default -1 leaves "mission" out of the line.
    Services::WriteEvent("mission_complete", &params);
}

void Analytics::Initialize() {
    Services::WriteEvent("analytics_initialized");
}

bool OpenWebPage(const std::string& url) {
    // Checked before the browser switch, so a headless run refuses the same addresses as a real
    // one.
    if (!isWebUrl(url)) {
        nlohmann::json quoted = url;  // shows control characters as escapes, never raw
        Log::Warning("open url: refused " +
                     quoted.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                     " (only http:// and https:// addresses)");
        return false;
    }
    if (!Services::BrowserEnabled()) {
        Log::Info("open url: " + url);
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("open url: cannot open " + url + " (" + SDL_GetError() + ")");
        return false;
    }
    return true;
}

void SystemBack() {
#ifdef __ANDROID__
    SDL_AndroidBackButton();
#endif
}

void Haptics::Rumble(float strength, int milliseconds) {
    Device& d = device();
    // Counted before any check, so a request with zero strength or on a machine without haptics
    // still shows in RumbleCount.
    ++d.requests;
    // NaN would pass through clamp unchanged, since its comparisons are all false, so it becomes 0
    // and returns below. A strength of 1.5 plays as 1.
    const float s = std::isnan(strength) ? 0.f : std::clamp(strength, 0.f, 1.f);
    if (s <= 0 || milliseconds <= 0) return;
    if (SDL_Haptic* h = Open(d)) SDL_HapticRumblePlay(h, s, static_cast<Uint32>(milliseconds));
}

int Haptics::RumbleCount() {
    return device().requests;
}

void Haptics::ResetCount() {
    device().requests = 0;
}

void Haptics::Shutdown() {
    Device& d = device();
    // The device is closed before its subsystem is stopped. The request count is left as it is.
    if (d.haptic) SDL_HapticClose(d.haptic);
    d.haptic = nullptr;
    d.tried = false;
    if (d.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    d.ownsSubsystem = false;
}

}  // namespace platform

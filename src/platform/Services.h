#pragma once
// Stand-ins for the services outside the game: the publishing and analytics SDKs write one JSON
// line per event to events.jsonl, pages open in the system browser, and the device rumbles.
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// A parameter is a whole number or a text; numbers are written as JSON numbers.
using EventValue = std::variant<long long, std::string>;
using EventParams = std::vector<std::pair<std::string, EventValue>>;

// The user's writable data folder with a trailing '/', created if missing; "./" when SDL has none.
// Data an earlier build kept in <base>/studio/castle-defence/ is moved into it first.
std::string DataFolder();

class Services {
public:
    // Where event lines go; until set, DataFolder() + "events.jsonl". Reopens on the next event.
    // ":memory:" writes no file: the lines are only kept in RecentEvents (a run on no store file).
    static void SetEventsPath(std::string path);
    static std::string EventsPath();

    // One line {"event":NAME,"mission":N,"params":{...},"time":UNIX_SECONDS}; "mission" only when
    // given (not negative), "params" only when given, in the given order. Appended and flushed at
    // once; a file that cannot be opened gets one warning per path and the events are still kept
    // in RecentEvents.
    static void WriteEvent(std::string_view name, const EventParams* params = nullptr,
                           long long mission = -1);

    // The lines of this run, oldest first; the last RecentCapacity only.
    static std::vector<std::string> RecentEvents();
    static void ClearRecentEvents();
    static constexpr std::size_t RecentCapacity = 256;

    // Off: OpenWebPage only logs. Headless runs (SDL_VIDEODRIVER offscreen or dummy) never open one.
    static void SetBrowserEnabled(bool enabled);
    static bool BrowserEnabled();
};

class Publishing {
public:
    static void Setup();                                                       // "publishing_setup"
    static void MissionStarted(int missionNumber, const EventParams& params);  // "mission_started"
    static void MissionComplete(const EventParams& params);                    // "mission_complete"
};

class Analytics {
public:
    static void Initialize();  // "analytics_initialized"
};

// Opens an http:// or https:// page in the system browser. Anything else (other schemes, spaces,
// control characters, no host) is refused with one warning and false. When the browser is off or
// the run is headless it logs "open url: URL" and returns true without opening anything.
bool OpenWebPage(const std::string& url);

// Whether the game may end its own program: true on a desktop, false on phones (the system closes
// apps) and in a browser (a page cannot close its tab).
constexpr bool CanQuitProgram() {
#if defined(__ANDROID__) || defined(__IPHONEOS__) || defined(__EMSCRIPTEN__)
    return false;
#else
    return true;
#endif
}

// What the phone's back key does when the game has no use for it: on Android the system takes it
// (it leaves the game); elsewhere nothing.
void SystemBack();

// Rumble on the first haptic device that can rumble (a phone's vibrator, a pad). Without one, or in
// a headless run, a request only counts: the game never needs to know whether anything shook.
class Haptics {
public:
    // `strength` 0..1 (clamped), for `milliseconds`. The device is opened at the first request.
    static void Rumble(float strength, int milliseconds);
    // Requests since the start of the run (or ResetCount), felt or not.
    static int RumbleCount();
    static void ResetCount();
    // Closes the device; call before SDL shuts down. A later request opens it again.
    static void Shutdown();
};

}  // namespace platform

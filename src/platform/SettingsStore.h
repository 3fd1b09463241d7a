#pragma once
// The player's preferences: integers and floats under string keys, in a SQLite file.
// Every Set/Delete is its own committed transaction, or one of a Batch's (WAL, synchronous=NORMAL:
// an app crash loses nothing, a power cut at most the last writes, and the file stays consistent).
#include <set>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SettingsStore {
public:
    SettingsStore() = default;
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens or creates the store at `path` (":memory:" for none), creating missing folders.
    // A write cut off by a crash is rolled back (a hot journal) or recovered (a torn log) first.
    // A file whose content is damaged (not SQLite, bad pages, another schema) is moved to
    // PATH.corrupt-<UTC time> with its -wal/-shm/-journal files, one error line names both, and an
    // empty store takes its place. A file the game may not read or write (rights, a read-only
    // folder, a failing disk) stays where it is: one error line, and the store lives in memory for
    // this run, holding the file's settings when they could be read. Returns false whenever the
    // store lives in memory instead of the file.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return _db != nullptr; }
    bool InMemory() const { return _inMemory; }
    // What the player should be told of the last Open, once: the first call after it returns it,
    // later ones None. Damaged: the file was moved aside and progress starts again. NotKept: the
    // store lives in memory though a file was asked for, so this run's progress is lost at exit.
    enum class Notice { None, Damaged, NotKept };
    Notice TakeNotice() { return std::exchange(_notice, Notice::None); }
    const std::string& Path() const { return _path; }  // as given to Open, even when in memory

    // Kinds do not convert: GetInt on a float key (and GetFloat on an int key) returns `def`.
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0) const;
    void SetInt(std::string_view key, int v);
    // NaN and infinities are refused with a warning (SQLite would store NaN as NULL).
    void SetFloat(std::string_view key, float v);
    // For values the game bounds: a stored value outside min..max is read as the nearest bound,
    // one of the other kind as `def`, each with one warning per key and run; nothing is written
    // back. An absent key reads as `def`, whatever the bounds.
    int GetInt(std::string_view key, int def, int min, int max) const;
    float GetFloat(std::string_view key, float def, float min, float max) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes that belong together. While a Batch lives, every Set/Delete on its store goes into
    // one transaction, committed when the outermost Batch ends; if any of them failed, none lands.
    //   { SettingsStore::Batch together(store); store.SetFloat("a", 1); store.SetFloat("b", 2); }
    class Batch {
    public:
        explicit Batch(SettingsStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore& _store;
    };

    // {"key":value,...} sorted by key; ints as integers, floats in shortest form; "{}" when empty.
    std::string DumpJson() const;

    // The store the game uses; an internal in-memory store until SetCurrent (nullptr goes back).
    static SettingsStore& Current();
    static void SetCurrent(SettingsStore* store);
    // DataFolder() + "settings.db", i.e. SDL_GetPrefPath("", "castle-defence"); else "./settings.db".
    static std::string DefaultPath();

private:
    // Kept prepared, the batch's own three too: a kill's coins are written every time, and parsing
    // its BEGIN and COMMIT anew each time cost SQLite four allocations.
    enum Statement {
        Get,
        SetI,
        SetF,
        Delete,
        DeleteEverything,
        Dump,
        Begin,
        Commit,
        Rollback,
        StatementCount
    };

    bool OpenPath(const std::string& path);  // Open for a file
    bool OpenFile(const std::string& file, bool blank, std::string& problem);
    bool OpenWritable(const std::string& file, bool blank, std::string& problem);
    bool Prepare(bool blank, std::string& problem);
    // Empty, or holding what the store file `copyOf` holds (a scratch copy: it may be recovered).
    bool OpenMemory(const std::string& copyOf = {});
    bool Run(sqlite3_stmt* stmt) const;
    void Write(sqlite3_stmt* stmt);
    void BeginBatch();
    void EndBatch();
    bool Find(std::string_view key, int& kind) const;
    void WarnOnce(std::string_view key, const std::string& problem) const;
    void EndFind() const;
    void ReportFailure(bool ok, std::string_view what) const;

    sqlite3* _db = nullptr;
    sqlite3_stmt* _stmt[StatementCount] = {};
    std::string _path;
    bool _inMemory = false;
    Notice _notice = Notice::None;
    mutable bool _failing = false;                       // a failing disk reports once, not on every call
    mutable std::set<std::string, std::less<>> _warned;  // keys whose stored value was out of bounds
    int _batchDepth = 0;
    bool _batchOpen = false;    // the outermost Batch's transaction began
    bool _batchFailed = false;  // a write inside it failed: roll it all back
};

}  // namespace platform

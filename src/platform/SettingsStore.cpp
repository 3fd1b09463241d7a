#include "platform/SettingsStore.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>

#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StoreMemory.h"
#include "platform/WebStorage.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int ApplicationId = 0x43445354;  // "CDST": tells our file from any other SQLite file
constexpr int SchemaVersion = 1;
constexpr int KindInt = 0;
constexpr int KindFloat = 1;
constexpr const char* MemoryPath = ":memory:";

const char* const StatementSql[] = {
    "SELECT kind, ivalue, fvalue FROM prefs WHERE key = ?1",
    "INSERT OR REPLACE INTO prefs(key, kind, ivalue, fvalue) VALUES(?1, 0, ?2, NULL)",
    "INSERT OR REPLACE INTO prefs(key, kind, ivalue, fvalue) VALUES(?1, 1, NULL, ?2)",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "SELECT key, kind, ivalue, fvalue FROM prefs ORDER BY key",
    // IMMEDIATE takes the write lock now, so a busy store fails here rather than halfway through.
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

SettingsStore* g_current = nullptr;

// SQLite reads a name that starts with "file:" as a URI, whose options (mode, vfs, immutable...)
// would change what opening it does: a name is only ever a file's.
std::string plainName(const std::string& path) {
    return path.starts_with("file:") ? "./" + path : path;
}

std::string errorText(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

void bindKey(sqlite3_stmt* s, std::string_view key) {
    // An empty view may have a null data pointer, which SQLite would bind as NULL instead of "".
    sqlite3_bind_text(s, 1, key.data() ? key.data() : "", static_cast<int>(key.size()), SQLITE_STATIC);
}

// Corrupt is damage in the bytes themselves; Unreadable is the machine's doing (rights, a full or
// failing disk, no memory, a path that is not a file) and leaves the file where it is, as Newer
// does: a store a later version of the game wrote is sound, only not ours to change.
enum class Verdict { Valid, Blank, Corrupt, Unreadable, Newer };

struct Inspection {
    Verdict verdict = Verdict::Corrupt;
    std::string problem;
    int code = SQLITE_OK;  // the extended SQLite code when a call failed
};

// Runs `sql`, reading column 0 of its first row as a number, or of every row as text joined by
// `joiner`. Returns SQLITE_ROW when there was a row and nothing failed.
int firstRow(sqlite3* db, const char* sql, long long* number, std::string* text, const char* joiner = "") {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    bool any = false;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            if (number && !any) *number = sqlite3_column_int64(s, 0);
            if (text) {
                auto t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                if (any) *text += joiner;
                *text += t ? t : "";
            }
            any = true;
            if (!text) break;
        }
    }
    if (any && (rc == SQLITE_ROW || rc == SQLITE_DONE)) rc = SQLITE_ROW;
    sqlite3_finalize(s);
    return rc;
}

Inspection failed(sqlite3* db, int rc) {
    Inspection look;
    look.code = sqlite3_extended_errcode(db);
    look.problem = errorText(db, rc);
    switch (look.code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            look.verdict = Verdict::Corrupt;
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            // Another copy of the game holds it: a live store is never moved away.
            look.verdict = Verdict::Valid;
            break;
        default:
            look.verdict = Verdict::Unreadable;
            break;
    }
    return look;
}

Inspection examine(sqlite3* db) {
    long long appId = 0, version = 0, objects = 0;
    int rc = firstRow(db, "PRAGMA application_id", &appId, nullptr);
    if (rc == SQLITE_ROW) rc = firstRow(db, "PRAGMA user_version", &version, nullptr);
    if (rc == SQLITE_ROW) rc = firstRow(db, "SELECT count(*) FROM sqlite_schema", &objects, nullptr);
    if (rc != SQLITE_ROW) return failed(db, rc);
    Inspection look;
    // The full check, indexes included (a lookup through a bad index fails where a quick check
    // passes), and for blank files too: a new schema written over a broken free list breaks it.
    std::string check;
    rc = firstRow(db, "PRAGMA integrity_check(3)", nullptr, &check, "; ");
    if (rc != SQLITE_ROW) return failed(db, rc);
    if (check != "ok") {
        // Its findings come one to a row, some over several lines: the log keeps one line.
        std::replace(check.begin(), check.end(), '\n', ' ');
        look.problem = check.empty() ? "integrity check failed" : check;
        return look;
    }
    if (appId == 0 && version == 0 && objects == 0) {
        look.verdict = Verdict::Blank;  // an empty file, or one created just before a crash
        return look;
    }
    if (appId != ApplicationId) {
        look.problem = "not a settings database";
        return look;
    }
    if (version > SchemaVersion) {
        look.verdict = Verdict::Newer;
        look.problem = "schema version " + std::to_string(version) + ", this version reads " +
                       std::to_string(SchemaVersion);
        return look;
    }
    if (version != SchemaVersion) {
        look.problem =
            "schema version " + std::to_string(version) + ", expected " + std::to_string(SchemaVersion);
        return look;
    }
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, StatementSql[0], -1, &s, nullptr);
    sqlite3_finalize(s);
    if (rc == SQLITE_ERROR) {
        look.problem = sqlite3_errmsg(db);  // no prefs table, or one of another shape
        return look;
    }
    if (rc != SQLITE_OK) return failed(db, rc);
    look.verdict = Verdict::Valid;
    return look;
}

std::string systemReason(sqlite3* db, int rc) {
    int err = db ? sqlite3_system_errno(db) : 0;
    return err ? std::strerror(err) : errorText(db, rc);
}

// A copy of a store's files in a folder of its own, removed when it goes. Reading some stores
// needs a write first (a hot journal to roll back, a log whose index must be built), which the
// real files must not get before they are known to be sound, nor can get in a read-only folder.
class ScratchCopy {
public:
    ScratchCopy() = default;
    ScratchCopy(const ScratchCopy&) = delete;
    ScratchCopy& operator=(const ScratchCopy&) = delete;
    ~ScratchCopy() {
        std::error_code ec;
        if (!_dir.empty()) fs::remove_all(_dir, ec);
    }

    bool Make(const std::string& path, std::string& error) {
        if (!_file.empty()) return true;
        std::error_code ec;
        fs::path tmp = fs::temp_directory_path(ec);
        std::string pattern = ((ec ? fs::path("/tmp") : tmp) / "cd-settings-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            error = std::string("cannot make a scratch copy: ") + std::strerror(errno);
            return false;
        }
        _dir = pattern;
        std::string file = (fs::path(_dir) / "settings.db").string();
        fs::copy_file(path, file, ec);
        for (const char* suffix : {"-wal", "-journal"}) {
            std::error_code missing;  // set for a file that is not there
            if (!ec && fs::exists(fs::symlink_status(path + suffix, missing)))
                fs::copy_file(path + suffix, file + suffix, ec);
        }
        if (ec) {
            error = "cannot make a scratch copy: " + ec.message();
            return false;
        }
        _file = file;
        return true;
    }
    const std::string& File() const { return _file; }

private:
    std::string _dir, _file;
};

// A connection that only reads a store in WAL mode makes its -wal and -shm when they are missing,
// and leaves them when it closes: they would follow a damaged file aside, and made beside a
// read-only file they are read-only too and stop every write once the file is not.
class SideFiles {
public:
    explicit SideFiles(const std::string& path) : _path(path) {
        std::error_code ec;
        _before = fs::exists(fs::symlink_status(path + "-wal", ec)) ||
                  fs::exists(fs::symlink_status(path + "-shm", ec));
    }
    // Once every connection that made them is closed: an empty log holds nothing.
    void RemoveNew() const {
        std::error_code ec;
        if (_before || fs::file_size(_path + "-wal", ec) != 0 || ec) return;
        fs::remove(_path + "-wal", ec);
        fs::remove(_path + "-shm", ec);
    }

private:
    std::string _path;
    bool _before = false;
};

bool needsWriteToRead(int code) {
    return code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY ||
           code == SQLITE_READONLY_CANTINIT || code == SQLITE_READONLY_DIRECTORY || code == SQLITE_CANTOPEN;
}

// Looks at an existing file on a read-only connection, so a bad file is moved aside byte for byte
// (a writable connection would checkpoint its WAL on close). When it cannot be read that way it
// looks at a scratch copy instead, on a writable connection that rolls back or recovers the copy.
Inspection inspect(const std::string& path, ScratchCopy& scratch) {
    Inspection look;
    std::error_code ec;
    // Only a file is ever opened, moved or written: a folder or a device named by mistake is left
    // exactly as it is.
    if (const fs::file_status st = fs::status(path, ec); !ec && !fs::is_regular_file(st)) {
        look.verdict = Verdict::Unreadable;
        look.problem = fs::is_directory(st) ? "a folder, not a file" : "not a regular file";
        return look;
    }
    const SideFiles sides(path);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(plainName(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        look.verdict = Verdict::Unreadable;
        look.problem = systemReason(db, rc);
        sqlite3_close(db);
        return look;
    }
    sqlite3_busy_timeout(db, 2000);
    look = examine(db);
    sqlite3_close(db);
    sides.RemoveNew();
    if (look.verdict != Verdict::Unreadable || !needsWriteToRead(look.code)) return look;

    std::string error;
    if (!scratch.Make(path, error)) {
        look.problem += "; " + error;
        return look;
    }
    db = nullptr;
    rc = sqlite3_open_v2(scratch.File().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        look = examine(db);
    } else {
        look.verdict = Verdict::Unreadable;
        look.problem = systemReason(db, rc);
    }
    sqlite3_close(db);
    return look;
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    return buf;
}

// Returns the new name, or "" with `error` set.
std::string moveAside(const std::string& path, std::string& error) {
    std::string base = path + ".corrupt-" + utcStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // Side files follow under the names SQLite pairs with the moved file; a stale journal left
    // behind would otherwise be replayed into the new store.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string side = path + suffix;
        if (fs::exists(fs::symlink_status(side, ec))) fs::rename(side, target + suffix, ec);
    }
    return target;
}

// Side files an earlier run made beside the store while it was read-only stay read-only after the
// store itself is writable again, and then every write fails. The game's own (same owner) are given
// the store's rights back; anyone else's are left alone. True when one was changed.
bool mendSideFiles(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    struct stat store {};
    if (::stat(path.c_str(), &store) != 0 || ::access(path.c_str(), W_OK) != 0) return false;
    bool mended = false;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string side = path + suffix;
        struct stat st {};
        if (::lstat(side.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            ::access(side.c_str(), W_OK) == 0)
            continue;
        mended = ::chmod(side.c_str(), store.st_mode & 0777) == 0 || mended;
    }
    return mended;
#endif
}

}  // namespace

SettingsStore::~SettingsStore() {
    Close();
    if (g_current == this) g_current = nullptr;
}

void SettingsStore::Close() {
    for (sqlite3_stmt*& s : _stmt) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    if (_db) sqlite3_close(_db);  // rolls back a batch still open
    _db = nullptr;
    _inMemory = false;
    _failing = false;
    _batchOpen = false;
    _warned.clear();
}

bool SettingsStore::Open(const std::string& path) {
    RecycleStoreMemory();
    Close();
    _path = path;
    _notice = Notice::None;
    if (path.empty() || path == MemoryPath) {
        OpenMemory();
        return IsOpen();
    }
    const bool opened = OpenPath(path);
    // Whatever kept the file out of reach has said why in its line; the player hears it in words.
    if (!opened && _notice == Notice::None) _notice = Notice::NotKept;
    return opened;
}

bool SettingsStore::OpenPath(const std::string& path) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);  // a failure shows when the file is made

    std::string problem;
    if (!fs::exists(fs::symlink_status(path, ec))) {
        if (OpenFile(path, true, problem)) return true;
        Log::Error("settings: cannot create " + path + " (" + problem +
                   "); settings live in memory this run");
        OpenMemory();
        return false;
    }

    ScratchCopy scratch;
    const Inspection look = inspect(path, scratch);
    if (look.verdict == Verdict::Unreadable) {
        Log::Error("settings: cannot read " + path + " (" + look.problem +
                   "); the file is left as it is and settings live in memory this run");
        OpenMemory();
        return false;
    }
    if (look.verdict == Verdict::Corrupt) {
        std::string moveError;
        const std::string movedTo = moveAside(path, moveError);
        const std::string damage =
            "settings: " + path + " is not a valid settings store (" + look.problem + ")";
        if (movedTo.empty()) {
            Log::Error(damage + " and cannot be moved aside (" + moveError +
                       "); settings live in memory this run");
            OpenMemory();
            return false;
        }
        _notice = Notice::Damaged;
        if (!OpenFile(path, true, problem)) {
            Log::Error(damage + "; moved it to " + movedTo + " but cannot create a new one (" + problem +
                       "); settings live in memory this run");
            OpenMemory();
            return false;
        }
        Log::Error(damage + "; moved it to " + movedTo + " and started with empty settings");
        return true;
    }

    if (look.verdict == Verdict::Newer) {
        // Its values, if they still read as ours, so the player sees their progress; nothing is kept.
        std::string copyError;
        if (!(scratch.Make(path, copyError) && OpenMemory(scratch.File()))) OpenMemory();
        Log::Error("settings: " + path + " comes from a newer version of the game (" + look.problem +
                   "); it is left untouched and settings live in memory this run");
        return false;
    }

    if (OpenFile(path, look.verdict == Verdict::Blank, problem)) return true;
    if (look.verdict == Verdict::Valid && mendSideFiles(path) && OpenFile(path, false, problem)) {
        Log::Info("settings: " + path +
                  "'s -wal and -shm files were left read-only by an earlier run; "
                  "they are writable again");
        return true;
    }
    // Sound but not writable (a read-only folder or file): play on with what it holds.
    std::string copyError;
    if (look.verdict == Verdict::Valid && scratch.Make(path, copyError) && OpenMemory(scratch.File())) {
        Log::Error("settings: cannot write " + path + " (" + problem +
                   "); playing with its settings in memory, changes this run are not kept");
        return false;
    }
    Log::Error("settings: cannot open " + path + " for writing (" + problem +
               "); the file is left as it is and settings live in memory this run");
    OpenMemory();
    return false;
}

bool SettingsStore::OpenFile(const std::string& file, bool blank, std::string& problem) {
    const SideFiles sides(file);
    if (OpenWritable(file, blank, problem)) return true;
    sides.RemoveNew();
    return false;
}

bool SettingsStore::OpenWritable(const std::string& file, bool blank, std::string& problem) {
    int rc =
        sqlite3_open_v2(plainName(file).c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(_db, 2000);
        rc = sqlite3_exec(_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                          nullptr);
    }
    if (rc == SQLITE_OK && sqlite3_db_readonly(_db, "main") == 1) {
        // Opened, but every write would fail (a header SQLite will not write, say): say so now.
        problem = "the file can only be read";
        Close();
        return false;
    }
    if (rc != SQLITE_OK) {
        problem = errorText(_db, rc);
        Close();
        return false;
    }
    if (!Prepare(blank, problem)) return false;
    // A store can open for writing and still refuse every write (read-only side files, say): one
    // empty transaction finds that out now, not at the first kill. Busy is another copy of the game
    // writing, which later writes wait for.
    const int began = sqlite3_step(_stmt[Begin]);
    sqlite3_reset(_stmt[Begin]);
    if (began == SQLITE_DONE) {
        Run(_stmt[Commit]);
    } else if ((began & 0xff) != SQLITE_BUSY) {
        problem = sqlite3_errmsg(_db);
        Close();
        return false;
    }
    return true;
}

bool SettingsStore::Prepare(bool blank, std::string& problem) {
    static_assert(std::size(StatementSql) == StatementCount);
    int rc = SQLITE_OK;
    if (blank) {
        std::string sql =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
            " ivalue INTEGER, fvalue REAL);"
            "PRAGMA application_id=" +
            std::to_string(ApplicationId) + "; PRAGMA user_version=" + std::to_string(SchemaVersion) +
            "; COMMIT;";
        rc = sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            problem = errorText(_db, rc);
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    for (int i = 0; i < StatementCount && rc == SQLITE_OK; ++i)
        rc = sqlite3_prepare_v3(_db, StatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &_stmt[i], nullptr);
    if (rc != SQLITE_OK) {
        if (problem.empty()) problem = errorText(_db, rc);
        Close();
        return false;
    }
    return true;
}

bool SettingsStore::OpenMemory(const std::string& copyOf) {
    std::string problem;
    int rc = sqlite3_open_v2(MemoryPath, &_db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        problem = errorText(_db, rc);
        Close();
    } else if (Prepare(true, problem)) {
        _inMemory = true;
        // The values only, into a schema of our own: a page copy would carry over what made the file
        // unwritable (a header that says "read-only" among them). `copyOf` is a scratch copy, so
        // attaching it may recover it.
        if (copyOf.empty()) return true;
        sqlite3_stmt* attach = nullptr;
        rc = sqlite3_prepare_v2(_db, "ATTACH ?1 AS source", -1, &attach, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(attach, 1, copyOf.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(attach) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        }
        sqlite3_finalize(attach);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(_db, "INSERT INTO prefs SELECT key, kind, ivalue, fvalue FROM source.prefs",
                              nullptr, nullptr, nullptr);
        sqlite3_exec(_db, "DETACH source", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        Close();
        return false;
    }
    Log::Error("settings: cannot open an in-memory store (" + problem + ")");
    return false;
}

void SettingsStore::ReportFailure(bool ok, std::string_view what) const {
    if (ok) {
        _failing = false;
    } else if (!_failing) {
        _failing = true;
        Log::Error("settings: cannot " + std::string(what) + " " + _path + " (" + sqlite3_errmsg(_db) + ")");
    }
}

bool SettingsStore::Run(sqlite3_stmt* s) const {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
}

// Leaves the Get statement on the key's row (caller resets), or returns false with it reset.
bool SettingsStore::Find(std::string_view key, int& kind) const {
    if (!_db) return false;
    sqlite3_stmt* s = _stmt[Get];
    bindKey(s, key);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        kind = sqlite3_column_int(s, 0);
        return true;
    }
    ReportFailure(rc == SQLITE_DONE, "read");
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return false;
}

void SettingsStore::EndFind() const {
    sqlite3_reset(_stmt[Get]);
    sqlite3_clear_bindings(_stmt[Get]);
}

int SettingsStore::GetInt(std::string_view key, int def) const {
    int kind = -1;
    if (!Find(key, kind)) return def;
    int result = def;
    if (kind == KindInt) {
        long long v = sqlite3_column_int64(_stmt[Get], 1);
        result = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    }
    EndFind();
    return result;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
    int kind = -1;
    if (!Find(key, kind)) return def;
    float result = kind == KindFloat ? static_cast<float>(sqlite3_column_double(_stmt[Get], 2)) : def;
    EndFind();
    return result;
}

void SettingsStore::WarnOnce(std::string_view key, const std::string& problem) const {
    if (_warned.contains(key)) return;
    _warned.emplace(key);
    Log::Warning("settings: " + JsonString(Shortened(key)) + " " + problem);
}

namespace {
std::string kindName(int kind) {
    return kind == KindInt     ? "an integer"
           : kind == KindFloat ? "a number"
                               : "a value of kind " + std::to_string(kind);
}
}  // namespace

int SettingsStore::GetInt(std::string_view key, int def, int min, int max) const {
    int kind = -1;
    if (!Find(key, kind)) return def;
    const long long v = kind == KindInt ? sqlite3_column_int64(_stmt[Get], 1) : 0;
    EndFind();
    if (kind != KindInt) {
        WarnOnce(key, "holds " + kindName(kind) + ", not an integer; reading " + FormatInt(def));
        return def;
    }
    if (v >= min && v <= max) return static_cast<int>(v);
    const int nearest = v < min ? min : max;
    WarnOnce(key, "is " + std::to_string(v) + ", outside " + FormatInt(min) + " to " + FormatInt(max) +
                      "; reading " + FormatInt(nearest));
    return nearest;
}

float SettingsStore::GetFloat(std::string_view key, float def, float min, float max) const {
    int kind = -1;
    if (!Find(key, kind)) return def;
    const double v = kind == KindFloat ? sqlite3_column_double(_stmt[Get], 2) : 0;
    EndFind();
    if (kind != KindFloat) {
        WarnOnce(key, "holds " + kindName(kind) + ", not a number; reading " + FormatFloat(def));
        return def;
    }
    if (v >= min && v <= max) return static_cast<float>(v);
    const float nearest = v < min ? min : max;
    WarnOnce(key, "is " + FormatFloat(v) + ", outside " + FormatFloat(min) + " to " + FormatFloat(max) +
                      "; reading " + FormatFloat(nearest));
    return nearest;
}

bool SettingsStore::HasKey(std::string_view key) const {
    int kind = -1;
    if (!Find(key, kind)) return false;
    EndFind();
    return true;
}

void SettingsStore::Write(sqlite3_stmt* s) {
    const bool ok = Run(s);
    if (!ok && _batchOpen) _batchFailed = true;
    ReportFailure(ok, "write");
    DataChanged();
}

SettingsStore::Batch::Batch(SettingsStore& store) : _store(store) {
    _store.BeginBatch();
}
SettingsStore::Batch::~Batch() {
    _store.EndBatch();
}

void SettingsStore::BeginBatch() {
    if (_batchDepth++ > 0 || !_db) return;
    _batchFailed = false;
    _batchOpen = Run(_stmt[Begin]);
    // Without a transaction the writes still go one by one: a lost total beats lost coins.
    ReportFailure(_batchOpen, "write");
}

void SettingsStore::EndBatch() {
    if (_batchDepth == 0 || --_batchDepth > 0 || !_batchOpen) return;
    _batchOpen = false;
    if (!_db) return;
    if (!_batchFailed && Run(_stmt[Commit])) return;
    ReportFailure(false, "write");
    Run(_stmt[Rollback]);
}

void SettingsStore::SetInt(std::string_view key, int v) {
    if (!_db) return;
    sqlite3_stmt* s = _stmt[SetI];
    bindKey(s, key);
    sqlite3_bind_int64(s, 2, v);
    Write(s);
}

void SettingsStore::SetFloat(std::string_view key, float v) {
    if (!_db) return;
    if (!std::isfinite(v)) {
        Log::Warning("settings: refused to store " + FormatFloat(v) + " under " + JsonString(Shortened(key)));
        return;
    }
    sqlite3_stmt* s = _stmt[SetF];
    bindKey(s, key);
    sqlite3_bind_double(s, 2, v);
    Write(s);
}

void SettingsStore::DeleteKey(std::string_view key) {
    if (!_db) return;
    bindKey(_stmt[Delete], key);
    Write(_stmt[Delete]);
}

void SettingsStore::DeleteAll() {
    if (!_db) return;
    Write(_stmt[DeleteEverything]);
}

std::string SettingsStore::DumpJson() const {
    std::string out = "{";
    if (_db) {
        sqlite3_stmt* s = _stmt[Dump];
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            auto key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            int keyBytes = sqlite3_column_bytes(s, 0);
            if (out.size() > 1) out += ',';
            out += JsonString(std::string_view(key ? key : "", static_cast<std::size_t>(keyBytes)));
            out += ':';
            if (sqlite3_column_int(s, 1) == KindFloat)
                AppendFloat(out, static_cast<float>(sqlite3_column_double(s, 3)));
            else
                AppendInt(out, sqlite3_column_int64(s, 2));
        }
        ReportFailure(rc == SQLITE_DONE, "read");
        sqlite3_reset(s);
    }
    out += '}';
    return out;
}

SettingsStore& SettingsStore::Current() {
    if (g_current) return *g_current;
    static SettingsStore fallback;
    if (!fallback.IsOpen()) fallback.Open(MemoryPath);
    return fallback;
}

void SettingsStore::SetCurrent(SettingsStore* store) {
    g_current = store;
}

std::string SettingsStore::DefaultPath() {
    return DataFolder() + "settings.db";
}

}  // namespace platform

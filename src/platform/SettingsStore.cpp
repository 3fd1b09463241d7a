#include "platform/SettingsStore.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Services.h"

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
};

SettingsStore* g_current = nullptr;

std::string errorText(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

void bindKey(sqlite3_stmt* s, std::string_view key) {
    // An empty view may have a null data pointer, which SQLite would bind as NULL instead of "".
    sqlite3_bind_text(s, 1, key.data() ? key.data() : "", static_cast<int>(key.size()), SQLITE_STATIC);
}

std::string jsonString(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

enum class Verdict { Valid, Blank, Invalid };

bool pragmaInt(sqlite3* db, const char* sql, long long& out, std::string& problem) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    bool ok = rc == SQLITE_ROW;
    if (ok)
        out = sqlite3_column_int64(s, 0);
    else
        problem = errorText(db, rc);
    sqlite3_finalize(s);
    return ok;
}

// Looks at an existing file on a read-only connection, so a bad file is moved aside byte for byte
// (a writable connection would checkpoint its WAL on close).
Verdict inspect(const std::string& path, std::string& problem) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        problem = errorText(db, rc);
        sqlite3_close(db);
        return Verdict::Invalid;
    }
    sqlite3_busy_timeout(db, 2000);
    Verdict verdict = Verdict::Invalid;
    long long appId = 0, version = 0, objects = 0;
    if (pragmaInt(db, "PRAGMA application_id", appId, problem) &&
        pragmaInt(db, "PRAGMA user_version", version, problem) &&
        pragmaInt(db, "SELECT count(*) FROM sqlite_schema", objects, problem)) {
        if (appId == 0 && version == 0 && objects == 0) {
            verdict = Verdict::Blank;  // an empty file, or one created just before a crash
        } else if (appId != ApplicationId) {
            problem = "not a settings database";
        } else if (version != SchemaVersion) {
            problem =
                "schema version " + std::to_string(version) + ", expected " + std::to_string(SchemaVersion);
        } else {
            sqlite3_stmt* s = nullptr;
            rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_step(s);
            if (rc != SQLITE_ROW) {
                problem = errorText(db, rc);
            } else {
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                if (text && std::string_view(text) == "ok")
                    verdict = Verdict::Valid;
                else
                    problem = text ? text : "integrity check failed";
            }
            sqlite3_finalize(s);
            if (verdict == Verdict::Valid &&
                sqlite3_prepare_v2(db, StatementSql[0], -1, &s, nullptr) != SQLITE_OK) {
                problem = sqlite3_errmsg(db);
                verdict = Verdict::Invalid;
            }
            sqlite3_finalize(s);
        }
    }
    // Another copy of the game holding a lock is not damage: never move a live store away.
    int code = sqlite3_errcode(db) & 0xff;
    if (verdict == Verdict::Invalid && (code == SQLITE_BUSY || code == SQLITE_LOCKED))
        verdict = Verdict::Valid;
    sqlite3_close(db);
    return verdict;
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
    if (_db) sqlite3_close(_db);
    _db = nullptr;
    _inMemory = false;
    _failing = false;
}

bool SettingsStore::Open(const std::string& path) {
    Close();
    _path = path;
    std::string problem;
    bool blank = true;
    if (path.empty() || path == MemoryPath) {
        OpenMemory();
        return IsOpen();
    }

    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);  // a failure shows when the file is made

    std::string movedTo;
    std::string damage;
    if (fs::exists(fs::symlink_status(path, ec))) {
        Verdict verdict = inspect(path, damage);
        blank = verdict == Verdict::Blank;
        if (verdict == Verdict::Invalid) {
            std::string moveError;
            movedTo = moveAside(path, moveError);
            if (movedTo.empty()) {
                Log::Error("settings: " + path + " is not a valid settings store (" + damage +
                           ") and cannot be moved aside (" + moveError +
                           "); settings live in memory this run");
                OpenMemory();
                return false;
            }
            blank = true;
        }
    }

    if (!OpenFile(path, blank, problem)) {
        if (movedTo.empty())
            Log::Error("settings: cannot create " + path + " (" + problem +
                       "); settings live in memory this run");
        else
            Log::Error("settings: " + path + " is not a valid settings store (" + damage + "); moved it to " +
                       movedTo + " but cannot create a new one (" + problem +
                       "); settings live in memory this run");
        OpenMemory();
        return false;
    }
    if (!movedTo.empty())
        Log::Error("settings: " + path + " is not a valid settings store (" + damage + "); moved it to " +
                   movedTo + " and started with empty settings");
    return true;
}

bool SettingsStore::OpenFile(const std::string& file, bool blank, std::string& problem) {
    int rc = sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(_db, 2000);
        rc = sqlite3_exec(_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                          nullptr);
    }
    if (rc == SQLITE_OK && blank) {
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
    if (rc == SQLITE_OK) {
        for (int i = 0; i < StatementCount && rc == SQLITE_OK; ++i)
            rc = sqlite3_prepare_v3(_db, StatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &_stmt[i], nullptr);
    }
    if (rc != SQLITE_OK) {
        if (problem.empty()) problem = errorText(_db, rc);
        Close();
        return false;
    }
    return true;
}

void SettingsStore::OpenMemory() {
    std::string problem;
    if (!OpenFile(MemoryPath, true, problem))
        Log::Error("settings: cannot open an in-memory store (" + problem + ")");
    _inMemory = true;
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

bool SettingsStore::HasKey(std::string_view key) const {
    int kind = -1;
    if (!Find(key, kind)) return false;
    EndFind();
    return true;
}

void SettingsStore::SetInt(std::string_view key, int v) {
    if (!_db) return;
    sqlite3_stmt* s = _stmt[SetI];
    bindKey(s, key);
    sqlite3_bind_int64(s, 2, v);
    ReportFailure(Run(s), "write");
}

void SettingsStore::SetFloat(std::string_view key, float v) {
    if (!_db) return;
    if (!std::isfinite(v)) {
        Log::Warning("settings: refused to store " + FormatFloat(v) + " under " + jsonString(key));
        return;
    }
    sqlite3_stmt* s = _stmt[SetF];
    bindKey(s, key);
    sqlite3_bind_double(s, 2, v);
    ReportFailure(Run(s), "write");
}

void SettingsStore::DeleteKey(std::string_view key) {
    if (!_db) return;
    bindKey(_stmt[Delete], key);
    ReportFailure(Run(_stmt[Delete]), "write");
}

void SettingsStore::DeleteAll() {
    if (!_db) return;
    ReportFailure(Run(_stmt[DeleteEverything]), "write");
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
            out += jsonString(std::string_view(key ? key : "", static_cast<std::size_t>(keyBytes)));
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

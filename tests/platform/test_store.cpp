/*
 * Exercises a settings store that keeps integers and floats by key in an SQLite file, checking
 * what happens to the values, the file and the log when things go well and when the file is
 * damaged, unreadable or unwritable. The fixture gives each test its own temporary folder. A test
 * prepares or harms the file there, by raw bytes or over a separate SQLite connection, then opens
 * the store and compares values, folder contents and log lines. The log is shared by the whole
 * process, so it is cleared before each test and many checks count its lines exactly. Cases about
 * file rights run their body in a forked child, which reports back through its exit code.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/SettingsStore.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string with no failure, so tests that rely on the
// content check its size or compare it with known bytes.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The stream is a temporary that dies at the end of the
// statement, so the bytes are flushed and the file closed on return. The parent folder must
// already exist.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Works on the file over a connection of its own, behind the store's back, to set up states the
// store's methods would not produce. The string may hold several statements. ASSERT returns from
// this helper alone: the test is marked as failed, but the caller goes on.
void Sql(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    // Creates the database if there is no file yet, which lets a damage case start from an empty
    // folder.
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A store with enough keys to span several pages, closed cleanly.
void MakeRealStore(const fs::path& p) {
    // The store closes when the function returns, so callers can read or cut the main file's bytes
    // straight away.
    SettingsStore s;
    ASSERT_TRUE(s.Open(p.string()));
    // Each key holds its own number: "level_7_stars_with_a_long_key" is 7. The journal test reads
    // these back, so keys and values must stay in step with it.
    for (int i = 0; i < 400; ++i) s.SetInt("level_" + std::to_string(i) + "_stars_with_a_long_key", i);
}

// Tests share no files, but they do share the process-wide log and the store's current instance.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs apart. Ids are reused, so a folder
        // left by an earlier process is removed before the test starts.
        _dir = fs::temp_directory_path() / ("cd-store-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        _path = _dir / "profile" / "settings.db";  // the folder does not exist yet
        Log::Clear();
    }
    // Runs after a failed ASSERT or a skip as well, so a test that takes rights away from a folder
    // has to give them back before it returns.
    void TearDown() override { fs::remove_all(_dir); }

    // Lists the main files that were moved aside. Their side files carry the same prefix, so they
    // are left out and one moved store counts once. The order is whatever the directory yields,
    // and the parent folder must exist or the iterator throws.
    std::vector<fs::path> CorruptCopies() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(_path.parent_path())) {
            std::string name = e.path().filename().string();
            bool side = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
            if (name.starts_with("settings.db.corrupt-") && !side) found.push_back(e.path());
        }
        return found;
    }

    fs::path _dir;
    // SetUp leaves its parent folder missing, so opening here also tests that the store creates
    // folders. Tests that write raw bytes first must create the folder themselves.
    fs::path _path;
};

TEST_F(StoreTest, ValuesPersistAcrossReopen) {
    {
        // The inner scope destroys the first store, so the values below come from the file and not
        // from a live object.
        SettingsStore s;
        ASSERT_TRUE(s.Open(_path.string()));
        EXPECT_FALSE(s.InMemory());
        s.SetInt("coins", 1200);
        s.SetInt("debt", -7);
        s.SetFloat("volume", 0.7f);
        s.SetFloat("tiny", 1e-30f);
    }
    SettingsStore s;
    ASSERT_TRUE(s.Open(_path.string()));
    EXPECT_EQ(s.GetInt("coins"), 1200);
    EXPECT_EQ(s.GetInt("debt"), -7);
    // Exact equality, with no tolerance: a float has to come back unchanged. A text form with six
    // decimals would turn 1e-30 into 0.
    EXPECT_EQ(s.GetFloat("volume"), 0.7f);
    EXPECT_EQ(s.GetFloat("tiny"), 1e-30f);
    EXPECT_EQ(s.Path(), _path.string());
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
}

TEST_F(StoreTest, EveryWriteIsCommittedAtOnce) {
    // A second connection sees each write while the first is still open: nothing waits for Close.
    SettingsStore writer;
    ASSERT_TRUE(writer.Open(_path.string()));
    writer.SetInt("level", 4);
    SettingsStore reader;
    ASSERT_TRUE(reader.Open(_path.string()));
    EXPECT_EQ(reader.GetInt("level"), 4);
    // Overwrites the integer 4 with a float under the same key. The reader, still open, has to see
    // the change, so it may not answer from values it read earlier.
    writer.SetFloat("level", 4.5f);
    // Deleting a key that was never set is not an error, as the empty error count below confirms.
    writer.DeleteKey("gone");
    EXPECT_EQ(reader.GetFloat("level"), 4.5f);
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
}

TEST_F(StoreTest, AStoreLeftByACrashKeepsItsWrites) {
    // Copying the files while the writer is still open is what a killed process leaves behind.
    fs::path crashed = _dir / "crashed" / "settings.db";
    SettingsStore s;
    ASSERT_TRUE(s.Open(_path.string()));
    s.SetInt("stars", 3);
    s.SetFloat("volume", 0.5f);
    // In write-ahead mode fresh commits sit in this log until a checkpoint, so a copy of the main
    // file alone could miss them. The "-shm" file is not copied, because SQLite rebuilds that
    // index from the log.
    ASSERT_TRUE(fs::exists(_path.string() + "-wal"));
    fs::create_directories(crashed.parent_path());
    fs::copy_file(_path, crashed);
    fs::copy_file(_path.string() + "-wal", crashed.string() + "-wal");

    SettingsStore after;
    ASSERT_TRUE(after.Open(crashed.string()));
    EXPECT_EQ(after.GetInt("stars"), 3);
    EXPECT_EQ(after.GetFloat("volume"), 0.5f);
    // Recovery after a crash is ordinary business: not even a warning is expected.
    EXPECT_EQ(Log::Lines().size(), 0u);
}

TEST_F(StoreTest, DefaultsKindsOverwriteAndDelete) {
    SettingsStore s;
    ASSERT_TRUE(s.Open(_path.string()));
    EXPECT_EQ(s.GetInt("missing"), 0);
    EXPECT_EQ(s.GetInt("missing", 5), 5);
    EXPECT_EQ(s.GetFloat("missing", 2.5f), 2.5f);
    EXPECT_FALSE(s.HasKey("missing"));

    s.SetInt("a", 3);
    s.SetInt("a", 9);
    EXPECT_EQ(s.GetInt("a"), 9);
    EXPECT_EQ(s.GetFloat("a", -1), -1);  // kinds never convert

    s.SetFloat("a", 1.5f);  // a write may change the kind
    EXPECT_EQ(s.GetFloat("a"), 1.5f);
    // The old integer 9 must not linger under the float, so the integer read falls back to its
    // default.
    EXPECT_EQ(s.GetInt("a", -1), -1);
    EXPECT_TRUE(s.HasKey("a"));

    s.DeleteKey("a");
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_EQ(s.GetFloat("a", 8), 8);

    s.SetInt("x", 1);
    s.SetInt("y", 2);
    s.DeleteAll();
    EXPECT_EQ(s.DumpJson(), "{}");
}

TEST_F(StoreTest, ABatchLandsWholeOrNotAtAll) {
    SettingsStore s;
    ASSERT_TRUE(s.Open(_path.string()));
    // A second connection sees committed data only, which makes it the witness for when the batch
    // really lands.
    SettingsStore reader;
    ASSERT_TRUE(reader.Open(_path.string()));
    {
        SettingsStore::Batch outer(s);
        s.SetFloat("CoinsCurrent", 652);
        {
            // Batches nest. When this scope ends nothing is committed yet; the commit waits for
            // the outer one.
            SettingsStore::Batch inner(s);
            s.SetFloat("MoneyMadeTillnow", 652);
        }
        EXPECT_FALSE(reader.HasKey("CoinsCurrent")) << "only the outermost batch commits";
        EXPECT_EQ(s.GetFloat("CoinsCurrent"), 652) << "the batch reads its own writes";
    }
    EXPECT_EQ(reader.GetFloat("CoinsCurrent"), 652);
    EXPECT_EQ(reader.GetFloat("MoneyMadeTillnow"), 652);

    // A write the file refuses takes the batch's other writes with it.
    reader.Close();
    // The trigger refuses one key out of the two. RAISE(ABORT) undoes just the failing statement
    // and leaves the transaction open, so the loss of the CoinsCurrent write that came before it
    // has to come from the batch rolling back.
    Sql(_path,
        "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'MoneyMadeTillnow'"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    {
        SettingsStore::Batch together(s);
        s.SetFloat("CoinsCurrent", 654);
        s.SetFloat("MoneyMadeTillnow", 654);
    }
    // Both keys still hold 652 from the first batch: 654 was accepted for this one but dropped
    // with its refused partner.
    EXPECT_EQ(s.GetFloat("CoinsCurrent"), 652);
    EXPECT_EQ(s.GetFloat("MoneyMadeTillnow"), 652);
    EXPECT_EQ(Log::Count(LogLevel::Error, "settings: cannot write"), 1);
    // A transaction left open by the failed batch would show up here. The trigger does not match
    // this key, so the write must succeed.
    s.SetInt("Level", 2);  // and the store carries on
    EXPECT_EQ(s.GetInt("Level"), 2);
}

TEST_F(StoreTest, BoundedReadsTakeTheNearestSoundValueAndWarnOnce) {
    SettingsStore s;
    ASSERT_TRUE(s.Open(_path.string()));
    s.SetInt("Level", 999);
    s.SetInt("CastleHealth", INT_MIN);
    s.SetInt("GridIndex", 3);
    s.SetFloat("MeatRate", -2.5f);
    s.SetFloat("NewPlayer", 1);
    // States the setters cannot produce: kind 7 is neither of the two they write, and 1e999
    // overflows to infinity, which SetFloat refuses.
    Sql(_path, "INSERT INTO prefs VALUES('TutorialIndex', 7, NULL, NULL), ('CoinsCurrent', 1, NULL, 1e999)");
    // The second round must return the same values without adding to the log, since the expected
    // list below holds each warning once.
    for (int round = 0; round < 2; ++round) {
        // Arguments are key, default, low and high. The stored 999 is above 5, so the nearest
        // bound, 5, is returned rather than the default 0.
        EXPECT_EQ(s.GetInt("Level", 0, 1, 5), 5);
        EXPECT_EQ(s.GetInt("CastleHealth", 150, 150, 100000000), 150);
        EXPECT_EQ(s.GetInt("GridIndex", 4, 0, 1000), 3);
        EXPECT_EQ(s.GetFloat("MeatRate", 1, 0.01f, 1e6f), 0.01f);
        EXPECT_EQ(s.GetInt("NewPlayer", 1, 0, 1), 1);       // another kind: the default
        EXPECT_EQ(s.GetInt("TutorialIndex", 0, 0, 10), 0);  // no kind at all
        EXPECT_EQ(s.GetFloat("CoinsCurrent", 0, 0, 1e9f), 1e9f);
        // The default 1 lies below the low bound 2 and is still returned as it stands: bounds
        // apply to stored values, not to the caller's default.
        EXPECT_EQ(s.GetInt("Leveltoshow", 1, 2, 9), 1) << "absent reads as the default, bounds or not";
    }
    // Six warnings for eight reads. GridIndex is within its bounds and Leveltoshow is absent, so
    // neither is worth a line. The order follows the first round of reads, and the comparison is
    // exact, so changing a message, a read or their order means changing this list.
    const std::vector<std::string> expected = {
        "settings: \"Level\" is 999, outside 1 to 5; reading 5",
        "settings: \"CastleHealth\" is -2147483648, outside 150 to 100000000; reading 150",
        "settings: \"MeatRate\" is -2.5, outside 0.01 to 1000000; reading 0.01",
        "settings: \"NewPlayer\" holds a number, not an integer; reading 1",
        "settings: \"TutorialIndex\" holds a value of kind 7, not an integer; reading 0",
        "settings: \"CoinsCurrent\" is Infinity, outside 0 to 1000000000; reading 1000000000",
    };
    std::vector<std::string> lines;
    for (const LogLine& l : Log::Lines()) {
        EXPECT_EQ(l.level, LogLevel::Warning);
        lines.push_back(l.text);
    }
    EXPECT_EQ(lines, expected);
    // A read without bounds shows the stored value untouched, so clamping affects the returned
    // result and not the file.
    EXPECT_EQ(s.GetInt("Level"), 999) << "nothing is written back";
    EXPECT_EQ(s.GetInt("CastleHealth"), INT_MIN);
}

TEST_F(StoreTest, NonFiniteFloatsAreRefused) {
    SettingsStore s;
    ASSERT_TRUE(s.Open(_path.string()));
    // A good value goes in first, so that a refused write can be told apart from one that replaced
    // it with something else. Each of the two refusals also adds a warning.
    s.SetFloat("speed", 2);
    s.SetFloat("speed", std::nanf(""));
    s.SetFloat("speed", INFINITY);
    EXPECT_EQ(s.GetFloat("speed"), 2);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "settings: refused"), 2);
}

TEST_F(StoreTest, KeysAreDataNeverSql) {
    SettingsStore s;
    ASSERT_TRUE(s.Open(_path.string()));
    s.SetInt("keep", 1);
    // Quotes, SQL text, UTF-8, an empty key, an embedded NUL and pattern characters. The explicit
    // length 10 is needed for the NUL key (3 + 1 + 6 bytes), as a plain literal would end at
    // "nul".
    const std::string keys[] = {"'; DROP TABLE prefs;--",       "a\"b", "\"", "it's", "ch\xC3\xA2teau", "",
                                std::string("nul\0inside", 10), "%_*?"};
    int i = 10;
    // All keys are written before any is read. They get 10 to 17 in order, so two keys that ended
    // up as one entry would return the later number for the earlier key.
    for (const std::string& k : keys) s.SetInt(k, i++);
    i = 10;
    for (const std::string& k : keys) EXPECT_EQ(s.GetInt(k, -1), i++) << k;
    EXPECT_EQ(s.GetInt("nul", -1), -1);  // no truncation at the NUL either
    EXPECT_EQ(s.GetInt("keep"), 1);
    s.Close();
    // Reopening checks that the table survived the DROP TABLE key in the file as well as in the
    // live connection.
    ASSERT_TRUE(s.Open(_path.string()));
    EXPECT_EQ(s.GetInt("'; DROP TABLE prefs;--"), 10);
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0);
}

TEST_F(StoreTest, DumpJsonIsSortedAndShortest) {
    SettingsStore s;
    ASSERT_TRUE(s.Open(_path.string()));
    EXPECT_EQ(s.DumpJson(), "{}");
    s.SetInt("b", 2);
    s.SetFloat("a", 0.1f);
    s.SetFloat("big", 1e20f);
    s.SetFloat("whole", 100);
    s.SetInt("c\"", -3);
    s.SetInt("\xC3\xA9t\xC3\xA9", 1);
    // Keys sort by their bytes, so "\xC3\xA9t\xC3\xA9" comes after the ASCII ones and is written
    // without escapes, while the quote in c" is escaped. Numbers take the shortest form that
    // identifies the float: 0.1 and not 0.100000001, and a whole float such as 100 looks just like
    // an integer.
    EXPECT_EQ(s.DumpJson(),
              "{\"a\":0.1,\"b\":2,\"big\":1e+20,\"c\\\"\":-3,\"whole\":100,\"\xC3\xA9t\xC3\xA9\":1}");
}

// One way to spoil a store. The name labels failures, and the function must leave a file at the
// given path, whose folder exists by then.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> make;
};

TEST_F(StoreTest, DamagedFilesAreMovedAsideAndReplaced) {
    const Damage cases[] = {
        {"garbage bytes", [](const fs::path& p) { WriteBytes(p, std::string(5000, '\x5a')); }},
        {"not sqlite, short", [](const fs::path& p) { WriteBytes(p, "{\"coins\": 3}\n"); }},
        {"truncated store",
         [](const fs::path& p) {
             MakeRealStore(p);
             std::string bytes = ReadBytes(p);
             // Ensures that the cut below falls beyond the first 4096-byte page. The extra 100
             // bytes then aim it inside a page instead of at a page boundary.
             ASSERT_GT(bytes.size(), 8192u);
             WriteBytes(p, bytes.substr(0, bytes.size() / 2 + 100));
         }},
        {"truncated header",
         [](const fs::path& p) {
             MakeRealStore(p);
             // SQLite's file header takes 100 bytes, so 60 leave it incomplete.
             WriteBytes(p, ReadBytes(p).substr(0, 60));
         }},
        {"another program's database",
         [](const fs::path& p) { Sql(p, "CREATE TABLE scores(name TEXT, points INTEGER);"); }},
        {"a blank database with a broken free list",
         [](const fs::path& p) {
             // Dropping the table puts its page on the free list and leaves a database with no
             // tables. It looks like a new file, and only the free list gives the damage away.
             Sql(p, "CREATE TABLE t(a); DROP TABLE t;");
             std::string bytes = ReadBytes(p);
             // The header stores this page number in bytes 32 to 35, highest byte first, so byte
             // 35 is the lowest one.
             bytes[35] = 21;  // the first free-list page: past the end of the file
             WriteBytes(p, bytes);
         }},
        {"an index out of step with its table",
         [](const fs::path& p) {
             {
                 // Closed at the end of this scope, so the row and its index entry are in the main
                 // file before it is edited.
                 SettingsStore s;
                 ASSERT_TRUE(s.Open(p.string()));
                 s.SetInt("alpha", 1);
             }
             sqlite3* db = nullptr;
             sqlite3_stmt* q = nullptr;
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
             // SQLite chooses where the index goes, so its page number is asked for instead of
             // assumed.
             ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE type = 'index'", -1,
                                          &q, nullptr),
                       SQLITE_OK);
             ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
             // Pages count from 1, so page n covers bytes (n - 1) * 4096 up to n * 4096; page 3
             // would be 8192 to 12287.
             const std::size_t page = static_cast<std::size_t>(sqlite3_column_int(q, 0));
             sqlite3_finalize(q);
             sqlite3_close(db);
             // The key as the index holds it changes; the table's row does not.
             std::string bytes = ReadBytes(p);
             std::size_t at = bytes.find("alpha", (page - 1) * 4096);
             // Rejects a match in a later page, and no match at all, since npos is larger than any
             // offset. With a single row the index's root page holds the key itself.
             ASSERT_LT(at, page * 4096);
             // Turns the indexed key into "alphb". Each page is still well formed by itself, so
             // only a comparison of the index with the table reveals the damage.
             bytes[at + 4] = 'b';
             WriteBytes(p, bytes);
         }},
        {"garbage with a log file",
         [](const fs::path& p) {
             WriteBytes(p, "not a database at all");
             WriteBytes(p.string() + "-wal", "stale log");
             WriteBytes(p.string() + "-journal", "stale journal");
         }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, or the copy moved aside by the previous case
        // would spoil the count.
        fs::remove_all(_dir);
        fs::create_directories(_path.parent_path());
        c.make(_path);
        std::string original = ReadBytes(_path);
        std::string originalWal =
            fs::exists(_path.string() + "-wal") ? ReadBytes(_path.string() + "-wal") : "";
        // Some cases open a store while preparing the file. Clearing here makes the single line
        // expected below belong to the Open under test.
        Log::Clear();

        SettingsStore s;
        // Success, even though the old content was unusable: a new store on disk has taken its
        // place.
        EXPECT_TRUE(s.Open(_path.string()));
        EXPECT_FALSE(s.InMemory());

        std::vector<fs::path> copies = CorruptCopies();
        ASSERT_EQ(copies.size(), 1u);
        std::string moved = copies[0].string();
        EXPECT_EQ(ReadBytes(moved), original);  // kept exactly as found
        // Just one case leaves a log file. There the side files must travel with the main file
        // under its new name, and the old journal must not stay behind where SQLite could apply it
        // to the new database.
        if (!originalWal.empty()) {
            EXPECT_EQ(ReadBytes(moved + "-wal"), originalWal);
            EXPECT_TRUE(fs::exists(moved + "-journal"));
            EXPECT_FALSE(fs::exists(_path.string() + "-journal"));
        } else {
            // Looking at it made none to take along.
            EXPECT_FALSE(fs::exists(moved + "-wal"));
            EXPECT_FALSE(fs::exists(moved + "-shm"));
        }
        // NAME.corrupt-YYYYMMDDTHHMMSSZ
        std::string stamp = copies[0].filename().string().substr(std::string("settings.db.corrupt-").size());
        // Eight date digits, T, six time digits and Z make 8 + 1 + 6 + 1 = 16, with the T at index
        // 8.
        EXPECT_EQ(stamp.size(), 16u) << stamp;
        EXPECT_EQ(stamp[8], 'T');
        EXPECT_EQ(stamp.back(), 'Z');

        std::vector<LogLine> lines = Log::Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        // The space after the path matters. The moved file's name begins with the same path, so
        // without it a message naming just the copy would pass.
        EXPECT_NE(lines[0].text.find(_path.string() + " "), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(moved), std::string::npos) << lines[0].text;

        EXPECT_EQ(s.DumpJson(), "{}");
        s.SetInt("coins", 5);
        s.Close();
        // The replacement must count as valid the next time round: still one copy and one log line
        // after reopening.
        ASSERT_TRUE(s.Open(_path.string()));
        EXPECT_EQ(s.GetInt("coins"), 5);
        EXPECT_EQ(CorruptCopies().size(), 1u);
        EXPECT_EQ(Log::Lines().size(), 1u);
    }
}

// The same store as a crash leaves it: the files copied while `s` is still open and writing.
void CopyLiveStore(const fs::path& from, const fs::path& to) {
    // The target files must not exist yet, as copy_file refuses to overwrite. The calling test
    // writes nothing between the copies, so main file and side files belong to the same moment.
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to);
    for (const char* side : {"-wal", "-shm", "-journal"})
        if (fs::exists(from.string() + side)) fs::copy_file(from.string() + side, to.string() + side);
}

TEST_F(StoreTest, ADamagedPageIsMovedAsideByteForByte) {
    // The header stays valid; a b-tree page in the middle is overwritten.
    fs::create_directories(_path.parent_path());
    MakeRealStore(_path);
    std::string bytes = ReadBytes(_path);
    ASSERT_GE(bytes.size(), 4u * 4096);
    // Spoils the first 64 bytes of the third page, where a b-tree page keeps its own header. File
    // size and database header stay right, so a check of those alone would accept the file.
    for (std::size_t i = 2 * 4096; i < 2 * 4096 + 64; ++i) bytes[i] = '\xa5';
    WriteBytes(_path, bytes);

    SettingsStore s;
    EXPECT_TRUE(s.Open(_path.string()));
    EXPECT_FALSE(s.InMemory());
    ASSERT_EQ(CorruptCopies().size(), 1u);
    EXPECT_EQ(ReadBytes(CorruptCopies()[0]), bytes);
    EXPECT_EQ(Log::Count(LogLevel::Error, "is not a valid settings store"), 1);
    EXPECT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(s.DumpJson(), "{}");
}

TEST_F(StoreTest, ATornLogKeepsEveryWholeWrite) {
    // A power cut in the middle of the last write: the log ends inside its frame.
    fs::path crashed = _dir / "crashed" / "settings.db";
    SettingsStore s;
    ASSERT_TRUE(s.Open(_path.string()));
    // Without a batch each SetInt is a commit of its own, so the end of the log belongs to key19
    // alone.
    for (int i = 0; i < 20; ++i) s.SetInt("key" + std::to_string(i), i * 10);
    CopyLiveStore(_path, crashed);
    const std::string wal = crashed.string() + "-wal";
    std::string log = ReadBytes(wal);
    ASSERT_GT(log.size(), 4096u);
    // A log frame is a 24-byte header plus one 4096-byte page, so dropping 1000 bytes leaves the
    // last frame incomplete and the ones before it whole. SQLite ignores a transaction whose
    // commit frame is not intact.
    WriteBytes(wal, log.substr(0, log.size() - 1000));
    const std::string before = ReadBytes(crashed);

    SettingsStore after;
    EXPECT_TRUE(after.Open(crashed.string()));
    EXPECT_FALSE(after.InMemory());
    for (int i = 0; i < 19; ++i) EXPECT_EQ(after.GetInt("key" + std::to_string(i), -1), i * 10) << i;
    EXPECT_EQ(after.GetInt("key19", -1), -1);  // the torn write itself is gone, nothing else
    EXPECT_EQ(Log::Lines().size(), 0u);
    // CorruptCopies looks beside _path, not in this folder, so the search is done by hand.
    for (const auto& e : fs::directory_iterator(crashed.parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
    after.Close();
    // Compared after Close, because the recovered writes may stay in the log until then.
    EXPECT_NE(ReadBytes(crashed), before);  // the whole writes reached the file
}

TEST_F(StoreTest, AHotJournalIsRolledBackNotCalledInvalid) {
    // A rollback-journal write cut off after it had already changed pages in the file.
    fs::create_directories(_path.parent_path());
    MakeRealStore(_path);
    const fs::path crashed = _dir / "crashed" / "settings.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(_path.c_str(), &db), SQLITE_OK);
    // Leaves write-ahead mode for a rollback journal. A cache of one page then forces SQLite to
    // write changed pages to the file while the transaction is still open, which is the
    // half-written state wanted here.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN;"
                           "UPDATE prefs SET ivalue = ivalue + 1000000;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    ASSERT_TRUE(fs::exists(_path.string() + "-journal"));
    CopyLiveStore(_path, crashed);
    // The copy is already taken. This restores the first file, which then serves as the untouched
    // one for the comparison below.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_NE(ReadBytes(crashed), ReadBytes(_path)) << "the cut write must have reached the file";

    SettingsStore s;
    EXPECT_TRUE(s.Open(crashed.string()));
    EXPECT_FALSE(s.InMemory());
    // Had the cut update been kept, this would read 1000007.
    EXPECT_EQ(s.GetInt("level_7_stars_with_a_long_key", -1), 7);
    EXPECT_EQ(s.GetInt("level_399_stars_with_a_long_key", -1), 399);
    EXPECT_EQ(Log::Lines().size(), 0u);
    EXPECT_FALSE(fs::exists(crashed.string() + "-journal"));
    for (const auto& e : fs::directory_iterator(crashed.parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
}

// File rights do not bind root, so as root the body runs as "nobody" in a child process; its
// failed expectations print there and fail this test through its exit code. False (with the
// reason) when no unprivileged child can be had here.
constexpr uid_t Nobody = 65534;
// A fork copies memory, so log lines and variables changed by the body stay in the child. The
// parent learns of the outcome through files, the pipe and the exit code: 77 means the body could
// not run, 0 that it passed, and anything else fails the test.
bool RunWithoutPrivileges(const std::function<void()>& body, std::string& why) {
    int out[2];
    if (::pipe(out) != 0) return why = std::strerror(errno), false;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        std::string reason;
        // The order is fixed: groups first, user id last, because once the user id is dropped the
        // process may no longer change its groups. Without root to begin with, the body simply
        // runs with the current user's rights.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            reason = std::string("cannot drop root: ") + std::strerror(errno);
        else if (::access(fs::temp_directory_path().c_str(), X_OK) != 0)
            reason = "the temporary folder is out of reach without privileges";
        if (!reason.empty()) {
            ssize_t ignored = ::write(out[1], reason.data(), reason.size());
            (void)ignored;
            ::_exit(77);
        }
        // A failed ASSERT in the body returns from the body alone, so the exit code is still set
        // below. Leaving through _exit keeps the child from running the fixture's TearDown, which
        // would delete the folder the parent goes on to check.
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ::close(out[1]);
    char buf[256];
    // Waits until the child writes a reason or exits. The parent has closed its own write end, so
    // a child that ends without a word gives 0 here instead of a wait without end.
    ssize_t n = ::read(out[0], buf, sizeof buf);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return why = std::string(buf, n > 0 ? n : 0), false;
    // True means that the body ran, not that it passed. Failures, including a child killed by a
    // signal, are recorded here, so callers need the result just for deciding whether to skip.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged part failed (above)";
    return true;
}

// Hands a fixture file or folder to the unprivileged child (a no-op when not root).
void GiveAway(const fs::path& p) {
    // Changes the one entry named and nothing beneath it. Owning a file allows changing its mode;
    // owning a folder allows renaming and deleting what is in it.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(p.c_str(), Nobody, Nobody), 0) << std::strerror(errno);
    }
}

// Bare names in sorted order, so a whole folder can be compared with a fixed list and an
// unexpected side file shows up.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(StoreTest, AFileTheGameMayNotReadStaysWhereItIs) {
    fs::create_directories(_path.parent_path());
    MakeRealStore(_path);
    const std::string bytes = ReadBytes(_path);
    GiveAway(_path.parent_path());  // the child could move the file, and must not
    // Mode 0 also shuts out the owner, so the case works without root too.
    ASSERT_EQ(::chmod(_path.c_str(), 0), 0);
    std::string why;
    const std::string path = _path.string();
    bool ran = RunWithoutPrivileges(
        [&] {
            SettingsStore s;
            // False does not mean unusable: it says that the run's settings will not reach the
            // file. The store still takes writes, in memory.
            EXPECT_FALSE(s.Open(path));
            EXPECT_TRUE(s.InMemory());
            std::vector<LogLine> lines = Log::Lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(
                lines[0].text,
                "settings: cannot read " + path +
                    " (Permission denied); the file is left as it is and settings live in memory this run");
            s.SetInt("coins", 3);
            EXPECT_EQ(s.GetInt("coins"), 3);
        },
        why);
    if (!ran) GTEST_SKIP() << why;
    // The parent needs its read right back first; otherwise ReadBytes would return an empty string
    // when not running as root.
    ASSERT_EQ(::chmod(_path.c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(_path), bytes);
    EXPECT_EQ(Listing(_path.parent_path()), std::vector<std::string>{"settings.db"});
}

TEST_F(StoreTest, AStoreSQLiteWillNotWriteIsPlayedFromAWritableCopy) {
    // A header whose write version is past 2: SQLite reads the file and refuses to change it.
    fs::create_directories(_path.parent_path());
    {
        SettingsStore s;
        ASSERT_TRUE(s.Open(_path.string()));
        s.SetInt("Level", 3);
    }
    std::string bytes = ReadBytes(_path);
    // Byte 18 of the header is the write version, where 1 stands for a rollback journal and 2 for
    // write-ahead logging.
    bytes[18] = 3;
    WriteBytes(_path, bytes);

    SettingsStore s;
    EXPECT_FALSE(s.Open(_path.string()));
    EXPECT_TRUE(s.InMemory());
    // The values are loaded into memory from the file, so the player's progress is there even
    // though nothing can be saved.
    EXPECT_EQ(s.GetInt("Level"), 3);
    s.SetInt("Level", 4);
    EXPECT_EQ(s.GetInt("Level"), 4) << "the copy in memory takes the run's writes";
    EXPECT_EQ(Log::Count(LogLevel::Error, "settings: cannot write " + _path.string()), 1);
    EXPECT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(ReadBytes(_path), bytes);
    EXPECT_TRUE(CorruptCopies().empty());
}

TEST_F(StoreTest, AStoreInAReadOnlyFolderIsPlayedFromMemory) {
    fs::create_directories(_path.parent_path());
    {
        SettingsStore s;
        ASSERT_TRUE(s.Open(_path.string()));
        s.SetInt("Level", 4);
        s.SetFloat("CoinsCurrent", 650);
    }
    const std::string bytes = ReadBytes(_path);
    GiveAway(_path);
    GiveAway(_path.parent_path());
    // The file itself stays writable. With the folder closed to new entries, SQLite cannot create
    // its side files next to it.
    ASSERT_EQ(::chmod(_path.parent_path().c_str(), 0555), 0);
    std::string why;
    const std::string path = _path.string();
    bool ran = RunWithoutPrivileges(
        [&] {
            SettingsStore s;
            EXPECT_FALSE(s.Open(path));
            EXPECT_TRUE(s.InMemory());
            EXPECT_EQ(s.GetInt("Level"), 4);
            EXPECT_EQ(s.GetFloat("CoinsCurrent"), 650);
            std::vector<LogLine> lines = Log::Lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].level, LogLevel::Error);
            // Searching backwards from position 0 can match at the start only, so this tests a
            // prefix. The reason after the bracket is left open.
            EXPECT_EQ(lines[0].text.rfind("settings: cannot write " + path + " (", 0), 0u) << lines[0].text;
            EXPECT_NE(lines[0].text.find("playing with its settings in memory"), std::string::npos);
            s.SetInt("Level", 5);
            EXPECT_EQ(s.GetInt("Level"), 5);
        },
        why);
    // Comes before the skip, because without root TearDown could not delete anything from a
    // read-only folder.
    ASSERT_EQ(::chmod(_path.parent_path().c_str(), 0755), 0);
    if (!ran) GTEST_SKIP() << why;
    EXPECT_EQ(ReadBytes(_path), bytes);
    EXPECT_EQ(Listing(_path.parent_path()), std::vector<std::string>{"settings.db"});
}

TEST_F(StoreTest, SecondDamageInTheSameSecondGetsItsOwnName) {
    fs::create_directories(_path.parent_path());
    // Both rounds normally fall within one second and so get the same time stamp. The second copy
    // must then take another name and not overwrite the first.
    for (const char* bytes : {"first bad file", "second bad file"}) {
        WriteBytes(_path, bytes);
        SettingsStore s;
        s.Open(_path.string());
    }
    std::vector<fs::path> copies = CorruptCopies();
    ASSERT_EQ(copies.size(), 2u);
    std::vector<std::string> contents = {ReadBytes(copies[0]), ReadBytes(copies[1])};
    // The directory order says nothing about which copy came first, so the contents are sorted
    // before comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first bad file", "second bad file"}));
    EXPECT_EQ(Log::Count(LogLevel::Error, ""), 2);
}

TEST_F(StoreTest, AFolderOrADeviceInThePlaceOfTheFileIsNeverTouched) {
    // Puts a folder with something in it where the file should be, so a move or a removal would be
    // noticed.
    fs::create_directories(_path / "inner");
    for (const std::string& path : {_path.string(), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        Log::Clear();
        SettingsStore s;
        EXPECT_FALSE(s.Open(path));
        EXPECT_TRUE(s.InMemory());
        EXPECT_EQ(Log::Count(LogLevel::Error, "settings: cannot read " + path + " ("), 1);
        EXPECT_EQ(Log::Lines().size(), 1u);
        s.SetInt("k", 1);
        EXPECT_EQ(s.GetInt("k"), 1);
    }
    EXPECT_TRUE(fs::is_directory(_path / "inner"));
    EXPECT_TRUE(CorruptCopies().empty());
    // As root, renaming or replacing the device would succeed, so it is checked to be a device
    // still.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(StoreTest, AStoreFromANewerVersionIsLeftUntouchedAndPlayedFromMemory) {
    fs::create_directories(_path.parent_path());
    {
        SettingsStore s;
        ASSERT_TRUE(s.Open(_path.string()));
        s.SetInt("Level", 6);
    }
    // Marks the closed store with a higher schema number than the store accepts. The connection is
    // closed again before the bytes are taken for comparison.
    Sql(_path, "PRAGMA user_version=2;");
    const std::string bytes = ReadBytes(_path);
    SettingsStore s;
    EXPECT_FALSE(s.Open(_path.string()));
    EXPECT_TRUE(s.InMemory());
    EXPECT_EQ(s.GetInt("Level"), 6) << "what it holds, as far as it reads";
    s.SetInt("Level", 7);
    EXPECT_EQ(Log::Count(LogLevel::Error, "comes from a newer version of the game"), 1);
    EXPECT_EQ(Log::Lines().size(), 1u);
    // Closing is part of the test, since that is when SQLite would bring pending changes into the
    // file.
    s.Close();
    EXPECT_EQ(ReadBytes(_path), bytes);
    EXPECT_TRUE(CorruptCopies().empty());
    EXPECT_EQ(Listing(_path.parent_path()), std::vector<std::string>{"settings.db"});
}

// A run on a read-only store once left read-only side files beside it, and every later run, with
// the store writable again, opened without a word and then failed every write.
TEST_F(StoreTest, AStoreOnceReadOnlyTakesWritesAgainOnceItIsWritable) {
    fs::create_directories(_path.parent_path());
    {
        SettingsStore s;
        ASSERT_TRUE(s.Open(_path.string()));
        s.SetInt("Level", 4);
    }
    GiveAway(_path);
    GiveAway(_path.parent_path());
    const std::string path = _path.string();
    // Here the file is read-only but its folder is not, so SQLite could create side files. The
    // listing after the run shows that none remain.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::string why;
    bool ran = RunWithoutPrivileges(
        [&] {
            SettingsStore s;
            EXPECT_FALSE(s.Open(path));
            EXPECT_EQ(s.GetInt("Level"), 4);
            EXPECT_EQ(Log::Lines().size(), 1u);
        },
        why);
    if (!ran) GTEST_SKIP() << why;
    EXPECT_EQ(Listing(_path.parent_path()), std::vector<std::string>{"settings.db"})
        << "nothing left beside it";

    // The side files as an earlier version left them, the store writable again.
    auto sideFiles = [&](bool ours) {
        // Recreates both side files as read-only. With "ours" they belong to the child's user, who
        // may change their mode; otherwise they keep the parent's ownership, and the child cannot.
        WriteBytes(path + "-wal", "");
        WriteBytes(path + "-shm", std::string(32768, '\0'));
        for (const char* side : {"-wal", "-shm"}) {
            if (ours) GiveAway(path + side);
            ASSERT_EQ(::chmod((path + side).c_str(), 0444), 0);
        }
    };
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    sideFiles(true);
    // The result is not needed: the first run already proved that a child can be had.
    RunWithoutPrivileges(
        [&] {
            SettingsStore s;
            EXPECT_TRUE(s.Open(path));
            EXPECT_FALSE(s.InMemory());
            s.SetInt("Level", 5);
            s.Close();
            ASSERT_TRUE(s.Open(path));
            EXPECT_EQ(s.GetInt("Level"), 5) << "written to the file";
            EXPECT_EQ(Log::Count(LogLevel::Error, ""), 0) << Log::Lines().back().text;
        },
        why);

    // Someone else's cannot be mended: said once, at the start, and played from memory.
    if (::geteuid() != 0) return;
    sideFiles(false);
    RunWithoutPrivileges(
        [&] {
            SettingsStore s;
            EXPECT_FALSE(s.Open(path));
            EXPECT_TRUE(s.InMemory());
            // The 5 was saved to the file by the previous child, which shows that its write got
            // past the old side files.
            EXPECT_EQ(s.GetInt("Level"), 5);
            ASSERT_EQ(Log::Lines().size(), 1u);
            EXPECT_EQ(Log::Lines()[0].text.rfind("settings: cannot write " + path + " (", 0), 0u)
                << Log::Lines()[0].text;
            s.SetInt("Level", 6);
            // The write of 6 goes to memory, so it must not log a second complaint.
            EXPECT_EQ(Log::Lines().size(), 1u) << "nothing more about it";
        },
        why);
}

TEST_F(StoreTest, ANameThatReadsAsAUriIsStillAFileName) {
    fs::create_directories(_dir);
    const fs::path was = fs::current_path();
    // The name has to be relative to start with "file:", so the working folder is moved into the
    // test's own and put back before TearDown removes it.
    fs::current_path(_dir);
    const std::string name = "file:settings.db?mode=memory";
    {
        SettingsStore s;
        EXPECT_TRUE(s.Open(name));
        s.SetInt("Level", 3);
    }
    SettingsStore s;
    EXPECT_TRUE(s.Open(name));
    // Read as a URI, "mode=memory" would open a database that vanishes on close, and this would
    // give 0.
    EXPECT_EQ(s.GetInt("Level"), 3) << "kept in the file of that name, not in memory";
    fs::current_path(was);
    EXPECT_TRUE(fs::is_regular_file(_dir / name));
}

TEST_F(StoreTest, EmptyFileIsAFreshStore) {
    fs::create_directories(_path.parent_path());
    // SQLite takes a file of zero length for a new database, so unlike the header cut to 60 bytes
    // it is neither moved aside nor logged.
    WriteBytes(_path, "");
    SettingsStore s;
    ASSERT_TRUE(s.Open(_path.string()));
    s.SetInt("k", 2);
    EXPECT_EQ(s.GetInt("k"), 2);
    EXPECT_TRUE(CorruptCopies().empty());
    EXPECT_EQ(Log::Lines().size(), 0u);
}

TEST_F(StoreTest, UncreatableFileFallsBackToMemory) {
    fs::create_directories(_dir);
    WriteBytes(_dir / "plain-file", "x");
    // A regular file as the parent stops even root from creating the store, so no change of user
    // is needed.
    std::string path = (_dir / "plain-file" / "settings.db").string();  // a file where a folder should be
    SettingsStore s;
    EXPECT_FALSE(s.Open(path));
    EXPECT_TRUE(s.IsOpen());
    EXPECT_TRUE(s.InMemory());
    EXPECT_EQ(Log::Count(LogLevel::Error, path), 1);
    EXPECT_EQ(Log::Lines().size(), 1u);
    s.SetFloat("volume", 0.25f);
    EXPECT_EQ(s.GetFloat("volume"), 0.25f);
    EXPECT_EQ(s.DumpJson(), "{\"volume\":0.25}");
}

TEST_F(StoreTest, CurrentFallsBackToAnInMemoryStore) {
    SettingsStore::SetCurrent(nullptr);
    // This store outlives the test and is shared by the whole process, which is why it is emptied
    // at the end.
    SettingsStore& builtIn = SettingsStore::Current();
    EXPECT_TRUE(builtIn.IsOpen());
    EXPECT_TRUE(builtIn.InMemory());
    builtIn.SetInt("session", 1);
    EXPECT_EQ(SettingsStore::Current().GetInt("session"), 1);
    {
        SettingsStore mine;
        ASSERT_TRUE(mine.Open(_path.string()));
        SettingsStore::SetCurrent(&mine);
        EXPECT_EQ(&SettingsStore::Current(), &mine);
        // The built-in store's "session" is not carried over to the one that takes its place.
        EXPECT_EQ(SettingsStore::Current().GetInt("session", -1), -1);
    }
    // A store that goes away stops being current rather than dangling.
    EXPECT_EQ(&SettingsStore::Current(), &builtIn);
    builtIn.DeleteAll();
}

// The default path with XDG_DATA_HOME at the test's folder.
std::string DefaultPathIn(const fs::path& dir) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards the pointer serves
    // as a flag, so a variable that was unset is unset again and not left empty.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    // More than a lookup: as the earlier-folder test shows, the call can also move an existing
    // save, so it must run while the variable points at the test's folder.
    std::string path = SettingsStore::DefaultPath();
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    return path;
}

TEST_F(StoreTest, DefaultPathIsInTheUsersDataFolder) {
    EXPECT_EQ(DefaultPathIn(_dir), (_dir / "castle-defence" / "settings.db").string());
}

TEST_F(StoreTest, ASaveInTheEarlierDataFolderMovesIntoTheGamesOwn) {
    const fs::path earlier = _dir / "studio" / "castle-defence";
    fs::create_directories(earlier);
    {
        SettingsStore s;
        ASSERT_TRUE(s.Open((earlier / "settings.db").string()));
        s.SetInt("Level", 7);
        s.SetFloat("CoinsCurrent", 1234);
    }
    // A second file next to the store shows that the folder's other contents move too.
    WriteBytes(earlier / "events.jsonl", "{\"event\":\"mission_started\"}\n");
    // The move happens inside this call, before any store is opened at the new place.
    const std::string path = DefaultPathIn(_dir);
    EXPECT_EQ(path, (_dir / "castle-defence" / "settings.db").string());
    EXPECT_FALSE(fs::exists(_dir / "studio")) << "nothing left behind";
    EXPECT_EQ(ReadBytes(_dir / "castle-defence" / "events.jsonl"), "{\"event\":\"mission_started\"}\n");
    SettingsStore s;
    ASSERT_TRUE(s.Open(path));
    EXPECT_EQ(s.GetInt("Level"), 7);
    EXPECT_EQ(s.GetFloat("CoinsCurrent"), 1234);
    s.SetInt("Level", 8);
    s.Close();

    // Once the game's own folder holds a store, an earlier one (a second copy, say) stays put.
    fs::create_directories(earlier);
    // Not a valid store on purpose. Its bytes staying the same shows that the earlier folder was
    // neither moved nor merged.
    WriteBytes(earlier / "settings.db", "older");
    EXPECT_EQ(DefaultPathIn(_dir), path);
    EXPECT_EQ(ReadBytes(earlier / "settings.db"), "older");
    ASSERT_TRUE(s.Open(path));
    // The 8 saved after the move is still there, so the second lookup did not replace the game's
    // own store.
    EXPECT_EQ(s.GetInt("Level"), 8);
}

}  // namespace

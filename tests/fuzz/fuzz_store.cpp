// Fuzz target: the settings store opening whatever it finds where its file should be.
// Input: one byte of flags (bit 0: a -wal file follows the main file, bit 1: a -journal), two
// bytes of the main file's length (little endian), the main file, then the side file.
// Whatever the files hold, the store must open, keep what it is given for the run, and, when it
// settled on the file, still hold it after a reopen.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using platform::SettingsStore;

void Write(const fs::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz store: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (platform::Log::SetEcho(std::getenv("CD_FUZZ_LOG") != nullptr), true);
    (void)quiet;
    const fs::path& dir = ScratchFolder("cd-fuzz-store");
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path(), ec);

    const fs::path file = dir / "settings.db";
    const unsigned flags = size > 0 ? data[0] : 0;
    std::size_t mainSize = size > 2 ? data[1] | (std::size_t(data[2]) << 8) : 0;
    const std::uint8_t* rest = data + std::min<std::size_t>(size, 3);
    std::size_t left = size - std::min<std::size_t>(size, 3);
    mainSize = std::min(mainSize, left);
    Write(file, rest, mainSize);
    if (flags & 3)
        Write(file.string() + ((flags & 1) ? "-wal" : "-journal"), rest + mainSize, left - mainSize);

    bool onFile = false;
    {
        SettingsStore s;
        s.Open(file.string());
        Require(s.IsOpen(), "the store did not open at all");
        onFile = !s.InMemory();
        (void)s.GetInt("Level", 0);
        (void)s.GetInt("NewPlayer", 1, 0, 1);
        (void)s.GetFloat("MeatRate", 1, 0, 1e6f);
        (void)s.GetFloat("CoinsCurrent", 0);
        (void)s.DumpJson();
        s.SetInt("Level", 2);
        {
            SettingsStore::Batch together(s);
            s.SetFloat("CoinsCurrent", 652);
            s.SetFloat("MoneyMadeTillnow", 652);
        }
        Require(s.GetInt("Level", -1) == 2, "a write did not read back");
        Require(s.GetFloat("MoneyMadeTillnow", -1) == 652, "a batch did not read back");
    }
    if (onFile) {
        SettingsStore again;
        again.Open(file.string());
        Require(!again.InMemory(), "a store it had written could not be opened again");
        Require(again.GetInt("Level", -1) == 2 && again.GetFloat("CoinsCurrent", -1) == 652,
                "a reopened store lost its writes");
    }
    platform::Log::Clear();
    return 0;
}

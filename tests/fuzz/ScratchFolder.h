#pragma once
// A folder of the fuzz target's own for the files it writes (in memory where there is /dev/shm),
// made on first use and removed when the program ends normally.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::filesystem::path& ScratchFolder(const char* name) {
    namespace fs = std::filesystem;
    struct Folder {
        fs::path path;
        ~Folder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Folder folder{[name] {
        std::error_code ec;
        std::string pattern =
            ((fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path()) / name)
                .string() +
            "-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }()};
    return folder.path;
}

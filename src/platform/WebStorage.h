#pragma once
// In a browser the data folder is a copy in memory, written back to the browser's storage when
// told. Whatever writes the player's data calls DataChanged() after each write; natively the
// files are on disk already and it does nothing.
#ifdef __EMSCRIPTEN__
extern "C" void cd_files_changed();
#endif

namespace platform {

inline void DataChanged() {
#ifdef __EMSCRIPTEN__
    cd_files_changed();  // app/web/pre.js: one write-back after the frame, coalesced
#endif
}

}  // namespace platform

// The shipped font holds only the characters the game draws (scripts/subset-font.sh): every
// character of every content file, and the printable ASCII the code writes numbers and labels with.
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

namespace {

// The code points of a UTF-8 string; a malformed sequence gives U+FFFD.
void CodePoints(const std::string& text, std::set<char32_t>& out) {
    // i moves on inside the body, by the length of the sequence or by one byte after a malformed
    // one.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte such as 0xA9 fits no pattern and gives 0.
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The second test keeps the loop below from reading past the end when the text stops
        // inside a sequence.
        if (length == 0 || i + length > text.size()) {
            out.insert(0xFFFD);
            ++i;
            continue;
        }
        // The mask drops the length bits. For C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives
        // U+00E9.
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.insert(cp);
        i += length;
    }
}

// Keys are collected along with values, at every depth; numbers and booleans add nothing.
void Strings(const nlohmann::json& value, std::set<char32_t>& out) {
    if (value.is_string()) {
        CodePoints(value.get<std::string>(), out);
    } else if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            CodePoints(key, out);
            Strings(item, out);
        }
    } else if (value.is_array()) {
        for (const auto& item : value) Strings(item, out);
    }
}

}  // namespace

TEST(Font, HoldsEveryCharacterOfTheContentAndPrintableAscii) {
    namespace fs = std::filesystem;
    std::set<char32_t> wanted;
    // Ends at 0x7E, since 0x7F is a control character.
    for (char32_t c = 0x20; c < 0x7F; ++c) wanted.insert(c);
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(CD_SOURCE_CONTENT)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        Strings(nlohmann::json::parse(text.str()), wanted);
        ++files;
    }
    // A wrong or empty folder would otherwise pass with nothing but ASCII checked.
    ASSERT_GT(files, 10);

    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(CD_SOURCE_CONTENT "/fonts/DejaVuSans-Bold.ttf", 32);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    std::string missing;
    for (char32_t c : wanted) {
        if (c < 0x20) continue;  // line breaks and tabs are never drawn
        if (TTF_GlyphIsProvided32(font, static_cast<Uint32>(c))) continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, " U+%04X", static_cast<unsigned>(c));
        // Missing characters are gathered rather than failed one by one, so a single run lists
        // them all.
        missing += hex;
    }
    TTF_CloseFont(font);
    TTF_Quit();
    EXPECT_EQ(missing, "") << "characters the content uses but the font lacks; add them in "
                              "scripts/subset-font.sh and run it";
}

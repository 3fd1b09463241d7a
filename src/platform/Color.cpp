/*
 * Parses hex colour text into float channels, writing the output only once every digit and the
 * length have passed.
 */
#include "platform/Color.h"

namespace platform {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool Color::FromHex(std::string_view text, Color& out) {
    if (text.empty() || text[0] != '#') return false;
    text.remove_prefix(1);
    int v[8];
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The index test comes first, so a ninth digit is refused before it could be written past
        // v.
        if (i >= 8 || (v[i] = hexDigit(text[i])) < 0) return false;
    }
    // Two digits make one channel: "80" gives 8 * 16 + 0 = 128, about 0.502.
    auto byte = [&](int i) { return static_cast<float>(v[i] * 16 + v[i + 1]) / 255.f; };
    switch (text.size()) {
        case 3:
            out = {v[0] / 15.f, v[1] / 15.f, v[2] / 15.f, 1};
            return true;
        case 6:
            out = {byte(0), byte(2), byte(4), 1};
            return true;
        case 8:
            out = {byte(0), byte(2), byte(4), byte(6)};
            return true;
        default:
            return false;
    }
}

}  // namespace platform

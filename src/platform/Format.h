#pragma once
// Number text that never depends on the user's locale: what a label shows and what a file stores.
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// Shortest text that reads back to the same value: 100, 12.5, -1, 0.1. Plain digits while the
// decimal exponent is in -5..14, otherwise 1e+20 / 1e-07. -0 prints "0"; NaN, Infinity, -Infinity.
// The float overload prints a float's own shortest form (0.1f is "0.1", not 0.10000000149011612).
std::string FormatFloat(float v);
std::string FormatFloat(double v);
template <std::integral T>
std::string FormatFloat(T v) {
    return FormatFloat(static_cast<double>(v));
}

// Exactly `decimals` digits after the point (0 = none, negatives count as 0, at most 17).
// Rounds half away from zero on the shortest decimal form, so what was typed is what is rounded:
// 12.25 -> "12.3", 0.15 -> "0.2", -2.5 -> "-3" (0 decimals). A result of all zeros has no minus sign.
std::string FormatFixed(float v, int decimals);
std::string FormatFixed(double v, int decimals);
template <std::integral T>
std::string FormatFixed(T v, int decimals) {
    return FormatFixed(static_cast<double>(v), decimals);
}

std::string FormatInt(long long v);

// The same texts appended to `out`, for labels rebuilt every frame into a reused buffer.
void AppendFloat(std::string& out, float v);
void AppendFloat(std::string& out, double v);
void AppendFixed(std::string& out, float v, int decimals);
void AppendFixed(std::string& out, double v, int decimals);
void AppendInt(std::string& out, long long v);

// `text` as a message may quote it: whole up to `limit` bytes, else cut there (never inside a UTF-8
// character) with "..." after it. A key a million characters long still makes a one-line message.
std::string Shortened(std::string_view text, std::size_t limit = 60);

// `text` as a JSON string, quotes and escapes included (bytes that are not UTF-8 become U+FFFD).
std::string JsonString(std::string_view text);

// The parts one after another, in one allocation: "[" + a + "," + b + "]" without the temporaries
// (and without the false overflow warnings GCC 12 gives for "text" + string at -O3).
std::string Joined(std::initializer_list<std::string_view> parts);

}  // namespace platform

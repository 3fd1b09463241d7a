/*
 * Turns numbers into locale-free text and builds small strings for messages and JSON. Both float
 * paths take their digits from std::to_chars in scientific form: the shortest path uses only the
 * exponent, to choose between plain and scientific output, while the fixed path rounds the decimal
 * digits themselves as text. The Append functions hold the work, and the Format functions run them
 * on an empty string, so the two give the same text. NaN and infinities are dealt with before
 * digits are taken.
 */
#include "platform/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace platform {
namespace {

constexpr int MaxDecimals = 17;

bool AppendNonFinite(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-Infinity" : "Infinity";
        return true;
    }
    return false;
}

// The shortest round-trip digits of |v| and the decimal exponent of the first one (d.ddd x 10^exp).
template <class T>
struct Digits {
    char digits[32];
    int count = 0;
    int exponent = 0;

    // 12.25 comes out of to_chars as "1.225e+01", which leaves the digits 1225, a count of 4 and
    // an exponent of 1. The sign is lost to fabs, so the caller has to add it.
    explicit Digits(T v) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
        (void)ec;  // 64 bytes always hold a scientific float or double
        const char* p = buf;
        for (; p < end && *p != 'e'; ++p)
            if (*p != '.') digits[count++] = *p;
        // from_chars accepts a minus but no plus, so a '+' after the 'e' is stepped over.
        if (p < end) std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    }
};

template <class T>
void AppendShortest(std::string& out, T v) {
    if (AppendNonFinite(out, v)) return;
    if (v == 0) {  // -0 included: a label never wants "-0"
        out += '0';
        return;
    }
    int exponent = Digits<T>(v).exponent;
    std::chars_format fmt =
        exponent >= -5 && exponent <= 14 ? std::chars_format::fixed : std::chars_format::scientific;
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, fmt);
    (void)ec;  // fixed form is only used where it stays well under 64 bytes
    out.append(buf, end);
}

template <class T>
void AppendRounded(std::string& out, T v, int decimals) {
    if (AppendNonFinite(out, v)) return;
    decimals = std::clamp(decimals, 0, MaxDecimals);
    Digits<T> d(v);

    // `scaled` is |v| * 10^decimals rounded to an integer, as decimal digits.
    std::string scaled;
    // The number of leading digits that survive. For 12.25 at 1 decimal it is 1 + 1 + 1 = 3: "122"
    // is kept, the next digit 5 rounds it to "123", and the point goes in as "12.3".
    long long keep = static_cast<long long>(d.exponent) + 1 + decimals;
    // At 0 the first digit alone decides: 0.5 at 0 decimals keeps nothing, then the carry inserts
    // "1". Below 0 the value is under a tenth of the last place and becomes zero.
    if (v != 0 && keep >= 0) {
        std::size_t kept = static_cast<std::size_t>(std::min<long long>(keep, d.count));
        scaled.assign(d.digits, kept);
        if (keep > d.count) scaled.append(static_cast<std::size_t>(keep - d.count), '0');
        if (keep < d.count && d.digits[keep] >= '5') {
            int i = static_cast<int>(scaled.size()) - 1;
            // The carry runs left through nines: 9.99 at 1 decimal keeps "99", turns it into "00"
            // and gains a leading 1, giving "10.0".
            for (; i >= 0 && scaled[i] == '9'; --i) scaled[i] = '0';
            if (i >= 0)
                ++scaled[i];
            else
                scaled.insert(scaled.begin(), '1');
        }
    }
    bool zero = scaled.find_first_not_of('0') == std::string::npos;
    // Leaves at least one digit before the point: 0.05 at 2 decimals is "5", padded to "005" and
    // printed as "0.05".
    if (scaled.size() < static_cast<std::size_t>(decimals) + 1)
        scaled.insert(0, static_cast<std::size_t>(decimals) + 1 - scaled.size(), '0');

    if (v < 0 && !zero) out += '-';
    std::size_t point = scaled.size() - static_cast<std::size_t>(decimals);
    out.append(scaled, 0, point);
    if (decimals > 0) {
        out += '.';
        out.append(scaled, point, std::string::npos);
    }
}

}  // namespace

void AppendFloat(std::string& out, float v) {
    AppendShortest(out, v);
}
void AppendFloat(std::string& out, double v) {
    AppendShortest(out, v);
}
void AppendFixed(std::string& out, float v, int decimals) {
    AppendRounded(out, v, decimals);
}
void AppendFixed(std::string& out, double v, int decimals) {
    AppendRounded(out, v, decimals);
}

void AppendInt(std::string& out, long long v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, end);
}

std::string FormatFloat(float v) {
    std::string s;
    AppendFloat(s, v);
    return s;
}

std::string FormatFloat(double v) {
    std::string s;
    AppendFloat(s, v);
    return s;
}

std::string FormatFixed(float v, int decimals) {
    std::string s;
    AppendFixed(s, v, decimals);
    return s;
}

std::string FormatFixed(double v, int decimals) {
    std::string s;
    AppendFixed(s, v, decimals);
    return s;
}

std::string FormatInt(long long v) {
    std::string s;
    AppendInt(s, v);
    return s;
}

std::string Joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view p : parts) size += p.size();
    std::string out;
    out.reserve(size);
    for (std::string_view p : parts) out += p;
    return out;
}

std::string Shortened(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // a continuation byte
    return std::string(text.substr(0, end)) + "...";
}

std::string JsonString(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform

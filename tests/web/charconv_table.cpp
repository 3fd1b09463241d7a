// Prints how a large table of floats and doubles turns into text and back through <charconv>.
// The browser build's <charconv> is our own (src/platform/web/compat); scripts/test-web.sh runs this
// built natively and for the browser and requires the two outputs to be identical.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Must not be zero, since shifts and xors would then give zero for ever. Both tables draw from
// this one sequence, so swapping them or changing the count of draws changes the rows that follow.
std::uint64_t state = 0x9e3779b97f4a7c15ull;
std::uint64_t next() {  // xorshift64*: the same table on every machine
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The product is only returned and not stored, so the state itself advances by shifts and xors
    // alone.
    return state * 0x2545f4914f6cdd1dull;
}

// Prints names because the numbers behind std::errc follow the platform's errno values, which can
// differ between two builds that behave alike.
const char* errName(std::errc e) {
    if (e == std::errc()) return "ok";
    if (e == std::errc::invalid_argument) return "invalid";
    if (e == std::errc::result_out_of_range) return "range";
    if (e == std::errc::value_too_large) return "too-large";
    return "other";
}

// Copies the value's bytes into an integer of the same size, which avoids illegal aliasing.
// Comparing bits instead of values tells -0 from 0 and lets a NaN be printed exactly.
template <class T>
std::uint64_t bits(T v) {
    if constexpr (sizeof(T) == 4) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    } else {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        return b;
    }
}

// Prints the error name, the number of characters consumed and the resulting bits. For "1e5x" the
// general format consumes 3 characters and fixed only the 1, while scientific accepts it up to the
// x.
template <class T>
void parse(const char* tag, const std::string& text, std::chars_format fmt) {
    T v = T(-12345.5);  // shows whether a failed parse left the value alone
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v, fmt);
    std::printf("%s [%s] %s %d %llx\n", tag, text.c_str(), errName(ec), static_cast<int>(ptr - text.data()),
                static_cast<unsigned long long>(bits(v)));
}

// Writes the value in three forms and reads the plain one back. The last column is 1 when the bits
// survive the round trip; NaN also counts, as its bits need not.
template <class T>
void row(const char* tag, T v) {
    // The results of to_chars are not checked here, so the buffer has to hold the longest fixed
    // text. For the smallest doubles that is well over 300 characters.
    char buf[512];
    std::string plain, fixed, sci;
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    plain.assign(buf, r.ptr);
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    fixed.assign(buf, r.ptr);
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    sci.assign(buf, r.ptr);
    T back = 0;
    auto p = std::from_chars(plain.data(), plain.data() + plain.size(), back);
    std::printf("%s %llx %s %s %s %s %d\n", tag, static_cast<unsigned long long>(bits(v)), plain.c_str(),
                fixed.c_str(), sci.c_str(), errName(p.ec), bits(back) == bits(v) || std::isnan(v));
    // A buffer one short of the text is refused, not overrun.
    char tight[512];
    // The text has at least one character, so the size cannot go below zero; for "0" the buffer is
    // empty. A line appears only when the short buffer is wrongly accepted.
    auto small = std::to_chars(tight, tight + plain.size() - 1, v);
    if (small.ec != std::errc::value_too_large) std::printf("%s short buffer accepted\n", tag);
}

// Bits must be an unsigned integer as wide as T, because random values are made by copying its
// bytes.
template <class T, class Bits>
void table(const char* tag, int randomCount) {
    std::vector<T> values = {T(0),
                             -T(0),
                             T(1),
                             T(-1),
                             T(0.1),
                             T(0.5),
                             T(100),
                             T(12.5),
                             T(1e-5),
                             T(1e-4),
                             T(1e15),
                             T(1e16),
                             T(1e21),
                             T(1e22),
                             T(1) / 3,
                             T(2) / 3,
                             T(123456789),
                             T(0.3),
                             T(1e-7),
                             T(9.999e-5),
                             std::numeric_limits<T>::min(),
                             std::numeric_limits<T>::max(),
                             std::numeric_limits<T>::denorm_min(),
                             std::numeric_limits<T>::lowest(),
                             std::numeric_limits<T>::epsilon(),
                             std::numeric_limits<T>::infinity(),
                             -std::numeric_limits<T>::infinity(),
                             std::numeric_limits<T>::quiet_NaN()};
    // Walks all powers of two from the smallest subnormal up. For float that starts at -125 - 24 =
    // -149 and ends at 128, which overflows to infinity.
    for (int e = std::numeric_limits<T>::min_exponent - std::numeric_limits<T>::digits;
         e <= std::numeric_limits<T>::max_exponent; ++e) {
        T p = std::ldexp(T(1), e);
        values.push_back(p);
        // The neighbours are included because spacing changes at a power of two: the gap below is
        // half the gap above, which is where finding the shortest text is hardest.
        values.push_back(std::nextafter(p, T(0)));
        values.push_back(std::nextafter(p, std::numeric_limits<T>::infinity()));
    }
    for (int e = -40; e <= 40; ++e) {  // read from text: long double differs between the builds
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", e);
        values.push_back(static_cast<T>(std::strtod(text, nullptr)));
    }
    // Values a game writes: money, seconds, scales.
    for (int i = -20000; i <= 20000; i += 7) values.push_back(static_cast<T>(i) / 100);
    for (int i = 0; i < randomCount; ++i) {
        // For float this keeps the low 32 bits. Random bit patterns spread over all exponents, and
        // those that are infinite or NaN are skipped, so fewer rows than randomCount may be added.
        Bits b = static_cast<Bits>(next());
        T v;
        std::memcpy(&v, &b, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
    }
    for (T v : values) row(tag, v);
}

}  // namespace

int main() {
    table<float, std::uint32_t>("f", 20000);
    table<double, std::uint64_t>("d", 20000);
    // Covers partial and refused input as well as limits. A leading plus or space is refused,
    // "1e+" in the general format stops after the 1, and "0x1p3" is read as 0 up to the x.
    const char* texts[] = {"",
                           "-",
                           "+1",
                           " 1",
                           ".5",
                           "5.",
                           "-.5e3",
                           "1e",
                           "1e+",
                           "1e5x",
                           "1E5",
                           "e5",
                           "inf",
                           "-Infinity",
                           "INFx",
                           "nan",
                           "nan(123)",
                           "nan(",
                           "-nan",
                           "1e400",
                           "-1e400",
                           "1e-400",
                           "1e-310",
                           "1e-45",
                           "0x1p3",
                           "00012",
                           "1.2.3",
                           "--1",
                           "0.000000000000000000000000000000001",
                           "3.4028236e38",
                           "1.17549435e-38",
                           "123456789012345678901234567890",
                           "2.2250738585072011e-308",
                           "4.9406564584124654e-324",
                           "7e-46",
                           "1e-46"};
    const std::chars_format formats[] = {std::chars_format::general, std::chars_format::fixed,
                                         std::chars_format::scientific};
    // Matched to formats by index, so both lists must keep the same order.
    const char* names[] = {"g", "x", "s"};
    for (int f = 0; f < 3; ++f) {
        for (const char* t : texts) {
            std::string tag = std::string("pf") + names[f];
            parse<float>(tag.c_str(), t, formats[f]);
            // Only the second letter changes: "pfg" marks float in the general format, "pdg"
            // double.
            tag[1] = 'd';
            parse<double>(tag.c_str(), t, formats[f]);
        }
    }
    // Failed round trips and accepted short buffers show in the printed text, not in the exit
    // code.
    return 0;
}

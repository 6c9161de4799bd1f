/*
 * Splits UTF-8 text into code points and builds length, substring, case mapping and decoding on
 * that. One helper walks the bytes and hands each character to a callback, with its bytes, its
 * code point and whether it was valid. A broken byte counts as one character, so bad input is
 * never refused and positions agree between the functions. Case mapping uses number ranges,
 * without a locale, and turns one code point into exactly one.
 */
#include "engine/utf8.h"

#include <utf8cpp/utf8.h>

#include <algorithm>

namespace engine::utf8 {

namespace {

// One character at a time: a valid sequence, or a single invalid byte.
template <class F> void forEachChar(std::string_view s, F&& f) {
    auto it = s.begin();
    while (it != s.end()) {
        const auto start = it;
        char32_t cp = 0xFFFD;
        bool valid = true;
        try {
            cp = static_cast<char32_t>(::utf8::next(it, s.end()));
        } catch (const ::utf8::exception&) {
            valid = false;
            // Skips one byte, so that decoding picks up again at the next one: "a", a stray 0xFF
            // and "b" make three characters.
            it = start + 1;
        }
        f(std::string_view(&*start, static_cast<size_t>(it - start)), cp, valid);
    }
}

void append(std::string& out, char32_t cp) {
    ::utf8::append(static_cast<uint32_t>(cp), std::back_inserter(out));
}

} // namespace

size_t length(std::string_view s) {
    size_t n = 0;
    forEachChar(s, [&](std::string_view, char32_t, bool) { ++n; });
    return n;
}

// Positions count characters from 1 and include both ends; negative ones count from the end. With
// 5 characters, -3 becomes 5 - 3 + 1 = 3 and -1 becomes 5. A start before the text becomes 1, and
// an end before the start gives an empty string.
std::string sub(std::string_view s, long i, long j) {
    const long n = static_cast<long>(length(s));
    if (i < 0)
        i = std::max(n + i + 1, 1L);
    else if (i == 0)
        i = 1;
    if (j < 0)
        j = n + j + 1;
    else if (j > n)
        j = n;
    std::string out;
    if (i > j) return out;
    long k = 0;
    forEachChar(s, [&](std::string_view bytes, char32_t, bool) {
        ++k;
        if (k >= i && k <= j) out.append(bytes);
    });
    return out;
}

char32_t toUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c < 0x80) return c;
    // 0xF7 is the division sign, which sits among the letters but has no capital.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    // These capitals lie outside the Latin-1 block, so the fixed distance of 32 doesn't apply.
    if (c == 0xFF) return 0x178;
    if (c == 0xB5) return 0x39C;
    if (c == 0x131) return U'I'; // dotless i
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs upper/lower, even/odd, except the runs that pair odd/even.
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x17F) return U'S';
        if (c == 0x138 || c == 0x149) return c;
        // In these runs the capital is odd, so 0x13A becomes 0x139. Elsewhere in the block it is
        // even, so 0x101 becomes 0x100.
        if (oddUpper) return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    // 0x1E96 to 0x1E9F don't follow the even/odd pairing and are left as they are.
    if (c >= 0x1E00 && c <= 0x1EFF) return (c % 2 == 1 && !(c >= 0x1E96 && c <= 0x1E9F)) ? c - 1 : c;
    // Greek
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 32;
    if (c == 0x3AC) return 0x386;
    // The accented Greek letters sit at their own distances from their capitals: 0x3AD - 37 is
    // 0x388.
    if (c >= 0x3AD && c <= 0x3AF) return c - 37;
    if (c == 0x3CA || c == 0x3CB) return c - 32;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 63;
    // Cyrillic
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c % 2 == 1) ? c - 1 : c;
    // The pairing flips here: the capital is odd, so 0x4C2 becomes 0x4C1.
    if (c >= 0x4C1 && c <= 0x4CE) return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x4CF) return 0x4C0;
    // Armenian
    if (c >= 0x561 && c <= 0x586) return c - 48;
    return c;
}

// Undoes toUpper() for ordinary pairs, but not where several letters share a capital: final sigma
// 0x3C2 goes up to 0x3A3 and comes back as 0x3C3.
char32_t toLower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    // Has to come before the range below, where the even/odd rule would turn 0x130 into 0x131.
    if (c == 0x130) return U'i';
    if (c >= 0x100 && c <= 0x17F) {
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (oddUpper) return (c % 2 == 1) ? c + 1 : c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x1E00 && c <= 0x1EFF) return (c % 2 == 0 && !(c >= 0x1E96 && c <= 0x1E9F)) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c % 2 == 0) ? c + 1 : c;
    if (c >= 0x4C1 && c <= 0x4CE) return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x531 && c <= 0x556) return c + 48;
    return c;
}

namespace {
template <class F> std::string mapChars(std::string_view s, F&& f) {
    std::string out;
    // Just a first guess: a mapped character may need a different number of bytes, as when the
    // two-byte 0x131 becomes "I".
    out.reserve(s.size());
    forEachChar(s, [&](std::string_view bytes, char32_t cp, bool valid) {
        if (!valid) {
            out.append(bytes); // kept as it was
            return;
        }
        const char32_t m = f(cp);
        if (m == cp)
            out.append(bytes);
        else
            append(out, m);
    });
    return out;
}
} // namespace

std::string upper(std::string_view s) {
    return mapChars(s, toUpper);
}
std::string lower(std::string_view s) {
    return mapChars(s, toLower);
}

std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    // Each broken byte becomes one 0xFFFD, so the result has as many entries as length() counts.
    forEachChar(s, [&](std::string_view, char32_t cp, bool valid) { out.push_back(valid ? cp : 0xFFFD); });
    return out;
}

std::vector<Char> chars(std::string_view s) {
    std::vector<Char> out;
    forEachChar(s, [&](std::string_view bytes, char32_t cp, bool valid) {
        out.push_back({bytes, valid ? cp : 0xFFFD});
    });
    return out;
}

std::string encode(const std::vector<char32_t>& cps) {
    std::string out;
    for (char32_t c : cps) {
        // Surrogates and values past 0x10FFFF have no UTF-8 form and the library throws on them,
        // so they are replaced first.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        append(out, c);
    }
    return out;
}

} // namespace engine::utf8

// utf8.h — UTF-8 strings counted and changed by characters (code points), not bytes.
//
// Notes: positions are 1-based and may be negative (−1 is the last character), as in the string
// library the game's text code was written against. Invalid bytes count as one character each and
// are kept as they are, so no input can make these functions fail or read out of range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

size_t length(std::string_view s);
// Characters i to j, both included; j defaults to the end. Out-of-range positions are clamped.
std::string sub(std::string_view s, long i, long j = -1);
// Upper case for Latin (with Latin-1, Extended-A and Vietnamese letters), Greek, Cyrillic and
// Armenian; other characters unchanged.
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// The code points (invalid bytes become U+FFFD) and back.
std::vector<char32_t> decode(std::string_view s);
// Each character with its bytes in `s` (an invalid byte is one character, U+FFFD).
struct Char {
    std::string_view bytes;
    char32_t cp;
};
std::vector<Char> chars(std::string_view s);
std::string encode(const std::vector<char32_t>& cps);

char32_t toUpper(char32_t c);
char32_t toLower(char32_t c);

} // namespace engine::utf8

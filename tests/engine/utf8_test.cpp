// Character-based string operations.
#include "engine/utf8.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Utf8, LengthCountsCharactersNotBytes) {
    EXPECT_EQ(utf8::length(""), 0u);
    EXPECT_EQ(utf8::length("abc"), 3u);
    EXPECT_EQ(utf8::length("Grüße"), 5u);
    EXPECT_EQ(utf8::length("Привет"), 6u);
    EXPECT_EQ(utf8::length("日本"), 2u);
    EXPECT_EQ(utf8::length("🎉!"), 2u);
    // The literal is split in two because a hex escape takes as many hex digits as follow it, and
    // b is one: unsplit, \xffb would be read as a single escape.
    EXPECT_EQ(utf8::length("a\xff"
                           "b"),
              3u);                           // a stray byte is one character
    EXPECT_EQ(utf8::length("\xe6\x97"), 2u); // a cut sequence: its bytes each count
}

TEST(Utf8, SubTakesCharacterRangesWithNegativePositions) {
    struct Case {
        const char* s;
        long i, j;
        const char* expected;
    };
    // Positions are 1-based and both ends are included; negative ones count back from the last
    // character. In six-letter "Привет", 2 to -2 means 2 to 5, "риве". Ends outside the string are
    // clamped, so -100 acts as 1 and 100 as 6, while a start past the end gives an empty string.
    const Case cases[] = {
        {"Привет", 1, 3, "При"},   {"Привет", -3, -1, "вет"},
        {"Привет", 2, -2, "риве"}, {"Привет", 0, 2, "Пр"},
        {"Привет", 5, 100, "ет"},  {"Привет", 4, 2, ""},
        {"Привет", -100, 1, "П"},  {"", 1, 5, ""},
        {"a🎉b", 2, 2, "🎉"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8::sub(c.s, c.i, c.j), c.expected) << c.s << " " << c.i << "," << c.j;
    // Without a third argument the range runs to the last character.
    EXPECT_EQ(utf8::sub("héllo", 2), "éllo");
}

TEST(Utf8, UpperAndLowerChangeLettersOfManyScripts) {
    EXPECT_EQ(utf8::upper("hello, world 1"), "HELLO, WORLD 1");
    // ß has no single-letter capital in the simple case mapping, so it stays as it is.
    EXPECT_EQ(utf8::upper("grüße àéîõø ÿ"), "GRÜßE ÀÉÎÕØ Ÿ");
    EXPECT_EQ(utf8::upper("łódź ćma ńż"), "ŁÓDŹ ĆMA ŃŻ");
    EXPECT_EQ(utf8::upper("привет ёж"), "ПРИВЕТ ЁЖ");
    // Both the ordinary and the word-final sigma share one capital.
    EXPECT_EQ(utf8::upper("αβγ ς ά"), "ΑΒΓ Σ Ά");
    EXPECT_EQ(utf8::upper("çay ığdır"), "ÇAY IĞDIR");
    EXPECT_EQ(utf8::upper("việt"), "VIỆT");
    EXPECT_EQ(utf8::upper("日本 🎉"), "日本 🎉");
    EXPECT_EQ(utf8::upper("a\xff"), "A\xff"); // invalid bytes kept as they are
    EXPECT_EQ(utf8::lower("ПРИВЕТ ŁÓDŹ ÀÉ"), "привет łódź àé");
}

TEST(Utf8, DecodeAndEncodeRoundTrip) {
    const auto cps = utf8::decode("añ🎉");
    ASSERT_EQ(cps.size(), 3u);
    EXPECT_EQ(cps[2], U'🎉');
    EXPECT_EQ(utf8::encode(cps), "añ🎉");
    // A surrogate and the first value past U+10FFFF cannot be encoded, so each becomes U+FFFD, the
    // bytes EF BF BD.
    EXPECT_EQ(utf8::encode({0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// The environment tests/CMakeLists.txt gives every discovered test reaches it whole: a list handed
// over the wrong way arrives as its first entry only, and the sanitizer build's options were lost
// that way once. Run by hand, outside CTest, the first entry is missing and the check is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(TestEnvironment, EveryEntryReachesTheTest) {
    const char* first = std::getenv("KESTRELLE_TEST_ENVIRONMENT");
    if (!first) GTEST_SKIP() << "not started by CTest";
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "0");
    const std::string output = KESTRELLE_TEST_OUTPUT_DIR;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(std::string(value).rfind(output, 0), 0u) << name << " is " << value;
    }
#if defined(__SANITIZE_ADDRESS__)
    const char* lsan = std::getenv("LSAN_OPTIONS");
    ASSERT_NE(lsan, nullptr);
    EXPECT_NE(std::string(lsan).find("intercept_tls_get_addr=0"), std::string::npos) << lsan;
#endif
}

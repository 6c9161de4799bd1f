#include "engine/files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(Files, AtomicWriteReplacesWholeAndAnInterruptedWriteKeepsTheOldFile) {
    const fs::path dir = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "core-files";
    fs::remove_all(dir);
    ASSERT_TRUE(engine::files::makeDirectories(dir.string()));
    const std::string path = (dir / "data.json").string();

    ASSERT_TRUE(engine::files::writeFileAtomic(path, R"({"a":1})"));
    EXPECT_EQ(engine::files::readFile(path).value(), R"({"a":1})");

    engine::files::testing::failNextWriteBeforeRename();
    EXPECT_FALSE(engine::files::writeFileAtomic(path, R"({"a":2,"b":"a much longer record"})"));
    EXPECT_EQ(engine::files::readFile(path).value(), R"({"a":1})");

    ASSERT_TRUE(engine::files::writeFileAtomic(path, ""));
    EXPECT_EQ(engine::files::readFile(path).value(), "");
    EXPECT_FALSE(engine::files::readFile((dir / "absent.json").string()).has_value());
    EXPECT_FALSE(engine::files::writeFileAtomic((dir / "no-such-dir" / "x.json").string(), "x"));
}

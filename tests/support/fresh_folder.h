// fresh_folder.h — a clean slate for every test that writes files.
//
// The game keeps files beside its documents folder, not only in it: "<documents>.preferences.json",
// "<documents>.caches/" and, unless told otherwise, the stand-in cloud account "cloud" in the same
// parent. So a test's documents folder sits inside a folder of the test's own, and that whole folder
// is emptied when the test starts: nothing of an earlier run, or of another test, is found there.
// What a test wrote stays after it, under the build's test output, to be read.
//
//   auto docs = testfolders::freshDocuments("entry");   // <out>/entry/<Suite.Test>/documents
//   auto root = testfolders::freshFolder("content", "-b"); // <out>/content/<Suite.Test>-b, empty
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testfolders {

// "Suite.Test" of the running test; the '/' of parameterised names becomes '_'.
inline std::string currentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

// <test output>/<group>/<running test><part>, removed with all it holds and made again, empty.
inline std::filesystem::path freshFolder(const std::string& group, const std::string& part = "") {
    const auto dir = std::filesystem::path(KESTRELLE_TEST_OUTPUT_DIR) / group / (currentTestName() + part);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// An empty "documents" folder inside freshFolder(group, part): the files the game keeps beside it
// land in that fresh folder too.
inline std::filesystem::path freshDocuments(const std::string& group, const std::string& part = "") {
    const auto documents = freshFolder(group, part) / "documents";
    std::filesystem::create_directories(documents);
    return documents;
}

} // namespace testfolders

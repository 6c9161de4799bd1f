/*
 * Checks that a file write, alone or as a group, leaves either the old content or the new and
 * never a mixture. A single write goes through a ".tmp" file beside its target; a group prepares
 * ".next" files and a journal, from which recovery finishes or drops the work. The tests cut
 * writes short with hooks set just before the call, plant leftovers by hand, or limit the file
 * size in a child process, and then read back what is on disk. They start from emptied directories
 * of their own, so they can run in any order.
 */
#include "engine/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(Files, AtomicWriteReplacesWholeAndAnInterruptedWriteKeepsTheOldFile) {
    const fs::path dir = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "core-files" / "atomic";
    fs::remove_all(dir);
    ASSERT_TRUE(engine::files::makeDirectories(dir.string()));
    const std::string path = (dir / "data.json").string();

    ASSERT_TRUE(engine::files::writeFileAtomic(path, R"({"a":1})"));
    EXPECT_EQ(engine::files::readFile(path).value(), R"({"a":1})");

    // The hook holds for one write only; the write of the empty text further down succeeds again.
    engine::files::testing::failNextWriteBeforeRename();
    // The new record is longer than the old, so a write straight into the file would show as
    // changed or cut text.
    EXPECT_FALSE(engine::files::writeFileAtomic(path, R"({"a":2,"b":"a much longer record"})"));
    EXPECT_EQ(engine::files::readFile(path).value(), R"({"a":1})");

    // An empty file is a valid result and reads as an empty value, unlike an absent file, which
    // gives no value at all.
    ASSERT_TRUE(engine::files::writeFileAtomic(path, ""));
    EXPECT_EQ(engine::files::readFile(path).value(), "");
    EXPECT_FALSE(engine::files::readFile((dir / "absent.json").string()).has_value());
    // A missing parent directory is not created on the way; the write just fails.
    EXPECT_FALSE(engine::files::writeFileAtomic((dir / "no-such-dir" / "x.json").string(), "x"));
}

namespace {
fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "core-files" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}
// The marker text lets a comparison fail with a readable message where the file is gone.
std::string text(const fs::path& p) {
    return engine::files::readFile(p.string()).value_or("<missing>");
}
} // namespace

TEST(Files, TheTemporaryFileNeverWritesThroughALinkLeftInItsPlace) {
    const fs::path dir = freshDir("link");
    const fs::path outside = dir / "outside.txt";
    ASSERT_TRUE(engine::files::writeFileAtomic(outside.string(), "untouched"));
    const fs::path target = dir / "gameobjects.json";
    // The link takes the very name the temporary file needs. Opened in the plain way it would send
    // the new text to outside.txt, and the rename would then make the target a link. The three
    // checks below cover both effects.
    fs::create_symlink(outside, dir / "gameobjects.json.tmp");
    ASSERT_TRUE(engine::files::writeFileAtomic(target.string(), R"({"saved":1})"));
    EXPECT_EQ(text(outside), "untouched");
    EXPECT_EQ(text(target), R"({"saved":1})");
    EXPECT_FALSE(fs::is_symlink(target));
}

TEST(Files, AFileSizeLimitFailsTheWriteInsteadOfKillingTheWriter) {
    const fs::path dir = freshDir("fsize");
    const fs::path target = dir / "economyobjects.json";
    ASSERT_TRUE(engine::files::writeFileAtomic(target.string(), "old"));
    // The limit holds for a whole process, so it is set in a child and cannot disturb the test
    // program.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises SIGXFSZ, which ends a process by default. With the signal
        // ignored, the write returns an error that can be handled.
        engine::files::ignoreFileSizeSignal();
        const rlimit limit{.rlim_cur = 1000, .rlim_max = RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        // 5000 bytes against a limit of 1000 stop the write part way. `_exit` leaves without
        // running the test program's exit handlers in the child, and status 0 stands for the
        // expected refusal.
        _exit(engine::files::writeFileAtomic(target.string(), std::string(5000, 'x')) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must report its failure";
    EXPECT_EQ(text(target), "old");
    EXPECT_FALSE(fs::exists(dir / "economyobjects.json.tmp"));
}

// A group of files written together: every way a crash can cut it leaves all old or all new.
TEST(Files, FilesWrittenTogetherChangeTogetherWhereverACrashCutsIn) {
    // The journal is the turning point: a group cut before it is written keeps the old files, and
    // one cut after it must end up with the new ones, however many renames were done.
    enum class Cut { none, beforeJournal, afterJournal, midRenames };
    struct Case {
        Cut cut;
        bool newAfterRecovery;
    } cases[] = {
        {Cut::none, true}, {Cut::beforeJournal, false}, {Cut::afterJournal, true}, {Cut::midRenames, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cut));
        const fs::path dir = freshDir("together");
        const fs::path a = dir / "gameobjects.json", b = dir / "economyobjects.json", journal = dir / "j";
        ASSERT_TRUE(engine::files::writeFilesTogether({{a.string(), "game 1"}, {b.string(), "coins 1"}},
                                                      journal.string()));
        if (c.cut == Cut::beforeJournal) engine::files::testing::stopNextGroupAfterJournal(false);
        if (c.cut != Cut::none && c.cut != Cut::beforeJournal)
            engine::files::testing::stopNextGroupAfterJournal(true);
        // The result is not checked, as three of the four cases cut this call short.
        engine::files::writeFilesTogether({{a.string(), "game 2"}, {b.string(), "coins 2"}},
                                          journal.string());
        // Recovery then finds `a` already in place without its ".next" file, and must still finish
        // `b`.
        if (c.cut == Cut::midRenames) fs::rename(dir / "gameobjects.json.next", a); // one rename done
        if (c.cut == Cut::afterJournal || c.cut == Cut::midRenames) {
            EXPECT_EQ(text(b), "coins 1") << "not yet in place";
        }
        engine::files::recoverFilesTogether(journal.string());
        const std::string n = c.newAfterRecovery ? "2" : "1";
        EXPECT_EQ(text(a), "game " + n);
        EXPECT_EQ(text(b), "coins " + n);
        EXPECT_FALSE(fs::exists(journal));
        // Only a cut before the journal may leave a ".next" file behind, since no journal names it
        // for recovery.
        EXPECT_FALSE(fs::exists(dir / "economyobjects.json.next") && c.cut != Cut::beforeJournal);
        // The next group goes through whatever was left behind.
        ASSERT_TRUE(engine::files::writeFilesTogether({{a.string(), "game 3"}, {b.string(), "coins 3"}},
                                                      journal.string()));
        EXPECT_EQ(text(a) + text(b), "game 3coins 3");
    }
}

TEST(Files, ABrokenOrMismatchedJournalIsDroppedAndTheFilesStay) {
    const fs::path dir = freshDir("journal");
    const fs::path a = dir / "a.json", journal = dir / "j";
    ASSERT_TRUE(engine::files::writeFileAtomic(a.string(), "old"));
    for (const std::string bad : {"garbage", "kestrelle-files-together 1\n",
                                  "kestrelle-files-together 1\n3 0000000000000000 a.json\n",
                                  "kestrelle-files-together 1\n3 0000000000000000 ../a.json\n"}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(engine::files::writeFileAtomic(journal.string(), bad));
        // The prepared file is planted anew each round. A recovery that trusted the bad journal
        // would move it into place, and a.json would read "new".
        ASSERT_TRUE(engine::files::writeFileAtomic((dir / "a.json.next").string(), "new"));
        EXPECT_EQ(engine::files::recoverFilesTogether(journal.string()), engine::files::Recovery::dropped);
        EXPECT_EQ(text(a), "old");
        EXPECT_FALSE(fs::exists(journal));
    }
    // The last round removed the journal, and its absence is reported differently from a journal
    // that was dropped.
    EXPECT_EQ(engine::files::recoverFilesTogether(journal.string()), engine::files::Recovery::nothing);
}

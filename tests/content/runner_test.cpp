// The content tool's runner: a job runs when it is new, its key changed or its output is gone or
// altered, and is skipped otherwise; a failed job leaves no stamp; a later phase sees the earlier.
#include "core/output.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// The fixture gives a test its own output root, named after the test, so stamps and files of one
// test never make another's jobs look up to date. The counter is atomic because the jobs run on
// the runner's two threads.
struct RunnerFixture : ::testing::Test {
    Context context;
    std::atomic<int> runs{0};

    void SetUp() override {
        context.outputRoot = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "content-runner" /
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Outputs left by an earlier run of the test program would let a first job be skipped, and
        // the counts below would be wrong.
        fs::remove_all(context.outputRoot);
    }

    // Name and output are fixed, so two calls with the same key describe the same job. The lambda
    // holds `this`, so the job must not outlive the fixture.
    Job writer(const std::string& key, const std::string& text = "hello") {
        return {.name = "demo/one",
                .outputs = {"demo/one.txt"},
                .key = key,
                .run = [this, text](const Context& c) {
                    ++runs;
                    return JobResult{.ok = writeIfChanged(c.outputRoot / "demo/one.txt", text)};
                }};
    }
    RunSummary run(const std::vector<Job>& jobs) {
        return runJobs(context, jobs, {.threads = 2, .progress = false});
    }
};

} // namespace

TEST_F(RunnerFixture, SkipsAnUnchangedJobAndRerunsWhenItsKeyOrOutputChanges) {
    EXPECT_EQ(run({writer("k1")}).ran, 1);
    auto again = run({writer("k1")});
    EXPECT_EQ(again.ran, 0);
    EXPECT_EQ(again.skipped, 1);

    EXPECT_EQ(run({writer("k2")}).ran, 1) << "a new key";

    // The key stays k2 from here on, so only the state of the output file can make the job run
    // again.
    fs::remove(context.outputRoot / "demo/one.txt");
    EXPECT_EQ(run({writer("k2")}).ran, 1) << "a deleted output";
    EXPECT_TRUE(fs::exists(context.outputRoot / "demo/one.txt"));

    writeIfChanged(context.outputRoot / "demo/one.txt", "edited by hand");
    EXPECT_EQ(run({writer("k2")}).ran, 1) << "an altered output";
    EXPECT_EQ(*readBytes(context.outputRoot / "demo/one.txt"), "hello");
    // The runs are k1, k2, the deleted output and the altered output; the skipped one never
    // reached the lambda.
    EXPECT_EQ(runs, 4);
}

TEST_F(RunnerFixture, AFailedJobIsReportedAndRunsAgainNextTime) {
    Job failing{
        .name = "demo/fails", .outputs = {"demo/never.txt"}, .key = "k", .run = [this](const Context&) {
            ++runs;
            return JobResult{.ok = false, .message = "no paint left"};
        }};
    // This job reports no failure itself. The message expected below shows that the runner looks
    // for the declared outputs after a job returns.
    Job silent{.name = "demo/silent", .outputs = {"demo/missing.txt"}, .key = "k", .run = [](const Context&) {
                   return JobResult{};
               }};
    // The return type is spelled out because a lambda that only throws would otherwise return
    // void.
    Job throwing{.name = "demo/throws",
                 .outputs = {"demo/x.txt"},
                 .key = "k",
                 .run = [](const Context&) -> JobResult { throw std::runtime_error("bad record"); }};
    auto first = run({failing, silent, throwing});
    EXPECT_EQ(first.failed, 3);
    ASSERT_EQ(first.failures.size(), 3u);
    // The failures come in the order of the job list, although two threads work on them.
    EXPECT_EQ(first.failures[0], "demo/fails: no paint left");
    EXPECT_EQ(first.failures[1], "demo/silent: did not write demo/missing.txt");
    EXPECT_EQ(first.failures[2], "demo/throws: stopped: bad record");
    EXPECT_EQ(run({failing}).failed, 1);
    // Only the first job counts its runs, one in each call.
    EXPECT_EQ(runs, 2);
}

TEST_F(RunnerFixture, ALaterPhaseStartsAfterEveryEarlierJob) {
    std::vector<Job> jobs;
    for (int i = 0; i < 8; ++i) {
        std::string name = "part" + std::to_string(i);
        jobs.push_back({.name = "demo/" + name,
                        .outputs = {"parts/" + name},
                        .key = "k",
                        .run = [name](const Context& c) {
                            return JobResult{.ok = writeIfChanged(c.outputRoot / "parts" / name, name)};
                        }});
    }
    // Listed first, but of phase 1: it must see all eight parts.
    jobs.insert(
        jobs.begin(),
        Job{.name = "demo/join",
            .outputs = {"joined"},
            .key = "k",
            .run =
                [](const Context& c) {
                    std::string all;
                    // A part that is not there yet adds "?", so a join that starts too early shows
                    // in the text instead of reading an empty optional.
                    for (int i = 0; i < 8; ++i)
                        all += readBytes(c.outputRoot / "parts" / ("part" + std::to_string(i))).value_or("?");
                    return JobResult{.ok = writeIfChanged(c.outputRoot / "joined", all)};
                },
            .phase = 1});
    auto summary = run(jobs);
    EXPECT_EQ(summary.ran, 9);
    // The join reads by index, so the text does not depend on which part finished first.
    EXPECT_EQ(*readBytes(context.outputRoot / "joined"), "part0part1part2part3part4part5part6part7");
}

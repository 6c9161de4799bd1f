/*
 * Runs a list of jobs on several threads and skips those whose stamp still matches. A stamp holds
 * the hashes of a job's key and of its output files; upToDate builds it afresh and compares it
 * with the stored one, and runJobs stores it after a success. Jobs run phase by phase, with the
 * threads joined in between, so a job can use what an earlier phase wrote. Within a phase the
 * threads share a counter and a locked summary.
 */
#include "runner.h"

#include "core/output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace assetgen {

namespace fs = std::filesystem;

// The affinity mask counts the CPUs this process may use, which can be fewer than the machine has.
// hardware_concurrency may return 0 when it doesn't know, so the result is raised to at least 1.
unsigned defaultThreads() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

fs::path toolStateDir(const Context& context) {
    return context.outputRoot / ".assetgen";
}

namespace {

// Slashes become dots so that the stamps lie in one flat directory: "contact/players" gives
// "contact.players.stamp". Job names must still differ after this replacement, or they would share
// a stamp.
std::string stampFileName(const std::string& jobName) {
    std::string out;
    for (char c : jobName)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '.';
    return out + ".stamp";
}

// The stamp: the key's hash on the first line, then "hash path" per output.
std::string makeStamp(const Context& context, const Job& job) {
    // Hashes the outputs as they are on disk now, and serves both to write a stamp and to check
    // one. A deleted or edited output therefore gives a different text and makes the job run
    // again.
    std::ostringstream s;
    s << hashHex(job.key) << '\n';
    for (const auto& out : job.outputs) {
        auto bytes = readBytes(context.outputRoot / out);
        s << (bytes ? hashHex(*bytes) : std::string("missing")) << ' ' << out << '\n';
    }
    return s.str();
}

bool upToDate(const Context& context, const Job& job) {
    auto stamp = readBytes(toolStateDir(context) / "stamps" / stampFileName(job.name));
    return stamp && *stamp == makeStamp(context, job);
}

class Progress {
public:
    // Stays silent unless stderr is a terminal, so the control codes don't end up in log files.
    Progress(int total, bool enabled) : total_(total), enabled_(enabled && isatty(fileno(stderr))) {}
    void update(int done, const std::string& name) {
        if (!enabled_) return;
        std::lock_guard lock(mutex_);
        // Returns to the start of the line and clears it, so a short name leaves no rest of a
        // longer one.
        std::fprintf(stderr, "\r\033[K[%d/%d] %s", done, total_, name.c_str());
        std::fflush(stderr);
    }
    void finish() {
        if (enabled_) std::fprintf(stderr, "\r\033[K");
    }

private:
    int total_;
    bool enabled_;
    std::mutex mutex_;
};

} // namespace

RunSummary runJobs(const Context& context, const std::vector<Job>& allJobs, const RunOptions& options) {
    auto start = std::chrono::steady_clock::now();
    RunSummary summary;

    std::vector<const Job*> jobs;
    for (const auto& job : allJobs)
        if (options.filter.empty() || job.name.find(options.filter) != std::string::npos)
            jobs.push_back(&job);
    // The loop below needs equal phases side by side; the stable sort keeps the given order within
    // a phase.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job* a, const Job* b) { return a->phase < b->phase; });
    summary.total = static_cast<int>(jobs.size());

    makeDirs(toolStateDir(context) / "stamps");
    unsigned threads = options.threads ? options.threads : defaultThreads();
    Progress progress(summary.total, options.progress);
    std::mutex mutex;
    std::atomic<int> done{0};

    size_t begin = 0;
    while (begin < jobs.size()) {
        size_t end = begin;
        while (end < jobs.size() && jobs[end]->phase == jobs[begin]->phase)
            ++end;
        std::atomic<size_t> next{begin};
        auto worker = [&] {
            for (size_t i = next++; i < end; i = next++) {
                const Job& job = *jobs[i];
                bool skip = !options.force && upToDate(context, job);
                JobResult result;
                if (!skip) {
                    for (const auto& out : job.outputs)
                        makeDirs((context.outputRoot / out).parent_path());
                    // A generator's bug fails its job, not the whole run.
                    try {
                        result = job.run(context);
                    } catch (const std::exception& e) {
                        result = {.ok = false, .message = std::string("stopped: ") + e.what()};
                    }
                    // A job's own word isn't enough: one missing output turns success into
                    // failure, and so keeps the stamp from being written.
                    if (result.ok) {
                        for (const auto& out : job.outputs)
                            if (!fs::exists(context.outputRoot / out))
                                result = {.ok = false, .message = "did not write " + out};
                    }
                    auto stampPath = toolStateDir(context) / "stamps" / stampFileName(job.name);
                    // Written only after the outputs exist, as it hashes them. A failed job loses
                    // its old stamp, so it runs next time even if earlier outputs are still there.
                    if (result.ok)
                        writeIfChanged(stampPath, makeStamp(context, job));
                    else
                        fs::remove(stampPath);
                }
                {
                    std::lock_guard lock(mutex);
                    if (skip)
                        ++summary.skipped;
                    else if (result.ok)
                        ++summary.ran;
                    else {
                        ++summary.failed;
                        summary.failures.push_back(job.name + ": " + result.message);
                    }
                }
                progress.update(++done, job.name);
            }
        };
        std::vector<std::thread> pool;
        // A phase of 3 jobs starts no more than 2 extra threads, since the calling thread works
        // too.
        unsigned count = std::min<unsigned>(threads, static_cast<unsigned>(end - begin));
        for (unsigned t = 1; t < count; ++t)
            pool.emplace_back(worker);
        worker();
        for (auto& t : pool)
            t.join();
        begin = end;
    }
    progress.finish();
    // Failures arrive in the order the threads finish, so sorting makes the report the same from
    // run to run.
    std::sort(summary.failures.begin(), summary.failures.end());
    summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return summary;
}

} // namespace assetgen

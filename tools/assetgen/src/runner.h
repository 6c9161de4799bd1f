// runner.h — runs jobs incrementally and in parallel, with a progress line on a terminal.
//
// Stamps live under <outputRoot>/.assetgen/stamps: one file per job holding its key and a hash of
// each output. A job runs when it has no stamp, its key changed, or an output is missing or differs.
#pragma once

#include "job.h"

#include <string>
#include <vector>

namespace assetgen {

struct RunOptions {
    unsigned threads = 0; // 0: std::thread::hardware_concurrency
    bool force = false;   // ignore stamps
    bool progress = true; // progress line when stderr is a terminal
    std::string filter;   // only jobs whose name contains this text (empty: all)
};

struct RunSummary {
    int total = 0;
    int ran = 0;
    int skipped = 0;
    int failed = 0;
    double seconds = 0;
    std::vector<std::string> failures; // "job: message"
};

RunSummary runJobs(const Context& context, const std::vector<Job>& jobs, const RunOptions& options);

// The cores this process may run on (its CPU affinity, so `taskset -c 0,1` counts 2).
unsigned defaultThreads();

// The stamp folder of an output root; generators may keep intermediate files below
// <outputRoot>/.assetgen/ too, since nothing there ships.
std::filesystem::path toolStateDir(const Context& context);

} // namespace assetgen

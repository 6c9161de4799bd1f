// job.h — the unit of work of the content tool.
//
// A generator describes its output as a list of jobs. Each job names the files it writes (relative
// to the output root) and a key: a string of everything that determines those bytes (parameters,
// source file contents, the generator's version constant). The runner skips a job whose key and
// outputs are unchanged since its last run, and runs the rest in parallel.
//
// Generators register themselves from their own .cpp file:
//     static assetgen::Registrar reg("ui", &makeUiJobs);
// The executable globs every source of src/, so a new generator needs no edit elsewhere.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Context {
    std::filesystem::path outputRoot; // build/GameResources
    std::filesystem::path artRoot;    // the npm packages' node_modules folder
    std::filesystem::path sourceRoot; // the repository (assets/ lives here)
};

struct JobResult {
    bool ok = true;
    std::string message; // shown when !ok, or as a note when set
};

struct Job {
    std::string name;                 // unique across all generators, e.g. "pictures/7"
    std::vector<std::string> outputs; // paths relative to the output root
    std::string key;                  // everything the outputs depend on
    std::function<JobResult(const Context&)> run;
    // Jobs of a later phase start once every job of the earlier phases is done (an assembly that
    // reads what other jobs wrote uses phase 1).
    int phase = 0;
};

using JobListFactory = std::vector<Job> (*)(const Context&);

struct Generator {
    std::string group;
    JobListFactory make;
};

// Registers a generator at static-initialisation time.
class Registrar {
public:
    Registrar(std::string group, JobListFactory make);
};

// Every registered generator, sorted by group name so runs do not depend on link order.
std::vector<Generator> registeredGenerators();

} // namespace assetgen

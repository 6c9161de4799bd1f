// assetgen — writes GameResources from assets/ and the pinned art packages.
//
//   assetgen --out DIR --art NODE_MODULES --source REPO [--threads N] [--force] [--only TEXT] [--list]
//
// Every registered generator contributes jobs; the runner skips the unchanged ones. The tool ends
// with the figures of the run: time, jobs run and skipped, and the size of the output by folder.
#include "core/art.h"
#include "job.h"
#include "runner.h"
#include "tool_modes.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: assetgen --out DIR --art NODE_MODULES --source REPO [--threads N] [--force]\n"
                 "                [--only TEXT] [--list] [--verify-pictures] [--contact DIR] [--plot PNG]\n");
}

// Adds up the regular files under root by the first component of their relative path, so
// pictures/a/b.png counts for pictures. The map keeps the printed folders in name order.
void printSizes(const fs::path& root) {
    std::map<std::string, std::uintmax_t> byFolder;
    std::uintmax_t total = 0;
    std::error_code ec;
    // The iterator reports errors through ec: a missing root gives a total of zero, and an error
    // midway ends the walk with the figures gathered so far.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        auto rel = fs::relative(it->path(), root);
        std::string top = rel.begin()->string();
        if (top == ".assetgen") continue; // tool state, not shipped
        // With a single component the file lies in root itself, and top holds its file name rather
        // than a folder.
        if (std::distance(rel.begin(), rel.end()) == 1) top = "(top)";
        byFolder[top] += it->file_size();
        total += it->file_size();
    }
    std::printf("assetgen: size of %s by folder:\n", root.string().c_str());
    for (const auto& [folder, size] : byFolder)
        std::printf("  %-14s %8.2f MB\n", folder.c_str(), static_cast<double>(size) / 1e6);
    std::printf("  %-14s %8.2f MB\n", "total", static_cast<double>(total) / 1e6);
}

} // namespace

// Parses the arguments, settles the paths, then either hands over to a tool mode or collects and
// runs the jobs. Outside the tool modes it returns 2 for a wrong command line, 1 for a failed art
// check, a repeated job name or failed jobs, and 0 otherwise.
int main(int argc, char** argv) {
    assetgen::Context context;
    assetgen::RunOptions options;
    bool list = false;
    assetgen::ToolMode mode;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. Exits when no argument is left.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "assetgen: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--out")
            context.outputRoot = value();
        else if (arg == "--art")
            context.artRoot = value();
        else if (arg == "--source")
            context.sourceRoot = value();
        else if (arg == "--threads") {
            std::string text = value();
            char* end = nullptr;
            unsigned long n = std::strtoul(text.c_str(), &end, 10);
            // strtoul stops at the first character it cannot use, so *end catches input such as
            // 8x, and also words without digits. A number too large comes back as the largest
            // value and fails the upper limit.
            if (text.empty() || *end != '\0' || n == 0 || n > 1024) {
                std::fprintf(stderr, "assetgen: --threads needs a number from 1 to 1024, not %s\n",
                             text.c_str());
                return 2;
            }
            options.threads = static_cast<unsigned>(n);
        } else if (arg == "--force")
            options.force = true;
        else if (arg == "--only")
            options.filter = value();
        else if (arg == "--list")
            list = true;
        else if (arg == "--verify-pictures")
            mode.verifyPictures = true;
        else if (arg == "--contact")
            mode.contactDir = value();
        else if (arg == "--plot")
            mode.plotPath = value();
        else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "assetgen: unknown argument %s\n", arg.c_str());
            usage();
            return 2;
        }
    }
    // The art folder is needed in every mode; the output folder may be left out only with
    // --verify-pictures or --contact.
    if (context.artRoot.empty() ||
        (context.outputRoot.empty() && !mode.verifyPictures && mode.contactDir.empty())) {
        usage();
        return 2;
    }
    // Comes before the generators are asked for jobs, since factories may read art while they
    // build their keys.
    if (auto problem = assetgen::checkArtPackages(context); !problem.empty()) {
        std::fprintf(stderr, "assetgen: %s\n", problem.c_str());
        return 1;
    }
    if (context.sourceRoot.empty()) context.sourceRoot = fs::current_path();
    // Skipped when empty, which the tool modes allow.
    if (!context.outputRoot.empty()) context.outputRoot = fs::absolute(context.outputRoot);

    // A tool mode ends the run here, so --list and the job run below do not apply to it.
    if (mode.verifyPictures || !mode.contactDir.empty()) return assetgen::runToolMode(context, mode, options);

    std::vector<assetgen::Job> jobs;
    std::set<std::string> names;
    for (const auto& generator : assetgen::registeredGenerators()) {
        for (auto& job : generator.make(context)) {
            // Names must be unique across all generators; insert refuses a repeat, and the tool
            // stops before any job has run.
            if (!names.insert(job.name).second) {
                std::fprintf(stderr, "assetgen: two jobs named %s\n", job.name.c_str());
                return 1;
            }
            // With the group in front, two generators never share a key, and moving a job to
            // another group makes it run again.
            job.key = generator.group + "\n" + job.key;
            jobs.push_back(std::move(job));
        }
    }
    // Prints the whole list; the --only filter goes to runJobs and plays no part here.
    if (list) {
        for (const auto& job : jobs)
            std::printf("%s\n", job.name.c_str());
        return 0;
    }

    auto summary = assetgen::runJobs(context, jobs, options);
    for (const auto& failure : summary.failures)
        std::fprintf(stderr, "assetgen: FAILED %s\n", failure.c_str());
    std::printf("assetgen: %d jobs, %d ran, %d unchanged, %d failed in %.1f s\n", summary.total, summary.ran,
                summary.skipped, summary.failed, summary.seconds);
    // Printed after failures too, and it counts what lies in the folder, including files from
    // earlier runs.
    printSizes(context.outputRoot);
    return summary.failed ? 1 : 0;
}

// bench_content — figures of the content tool, run as a whole process the way the build runs it:
//   baseline     one picture pair from scratch (the unit every other figure is made of)
//   from scratch every resource into an empty folder: all cores, two threads, and on two cores
//                (the process pinned to cores 0 and 1, as `taskset -c 0,1` does: the budget's machine)
//   unchanged    a second run with nothing changed
//   one file     a run after one source file changed (a tutorial step: only the level data redone)
//   one output   a run after one picture was deleted (only that pair redone)
// and the size of the output by folder, as the tool reports it. Figures only; nothing here passes or fails.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Output { Hidden, Shown };
enum class Cores { All, Two };

double runTool(std::vector<std::string> args, Output output = Output::Hidden, Cores cores = Cores::All) {
    std::vector<char*> argv;
    std::string tool = ASSETGEN_PATH;
    argv.push_back(tool.data());
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (cores == Cores::Two) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(0, &set);
            CPU_SET(1, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        // The tool's own summary would interleave with ours.
        if (output == Output::Hidden && !freopen("/dev/null", "w", stdout)) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("  (the tool failed: status %d)\n", status);
    return seconds;
}

} // namespace

int main() {
    fs::path work = BENCH_WORK_DIR, out = work / "GameResources", source = work / "source";
    fs::remove_all(work);
    fs::create_directories(source);
    // A copy of the sources, so the one-file change touches no file of the work tree.
    fs::copy(fs::path(KESTRELLE_SOURCE_DIR) / "assets", source / "assets", fs::copy_options::recursive);
    auto args = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = {"--out",          out.string(), "--art",
                                      ASSETGEN_ART_DIR, "--source",   source.string()};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };

    double pair = runTool(args({"--only", "pictures/7", "--threads", "1"}));
    fs::remove_all(out);
    double scratch = runTool(args({}));
    fs::remove_all(out);
    double scratch2 = runTool(args({"--threads", "2"}));
    fs::remove_all(out);
    double scratchPinned = runTool(args({}), Output::Hidden, Cores::Two);
    double unchanged = runTool(args({}));
    {
        std::ofstream study(source / "assets/data/study.json", std::ios::app);
        study << "\n";
    }
    double oneFile = runTool(args({}));
    fs::remove(out / "images/57_b.jpg");
    double oneOutput = runTool(args({}));

    cpu_set_t cores;
    int coreCount = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    std::printf("content generation (%d cores for this process)\n", coreCount);
    std::printf("  baseline: one pair from scratch      %7.2f s\n", pair);
    std::printf("  from scratch, all cores              %7.2f s  (%.0f x baseline)\n", scratch,
                scratch / pair);
    std::printf("  from scratch, 2 threads              %7.2f s  (%.0f x baseline)\n", scratch2,
                scratch2 / pair);
    std::printf("  from scratch, on cores 0 and 1       %7.2f s  (budget 60 s)\n", scratchPinned);
    std::printf("  nothing changed                      %7.2f s\n", unchanged);
    std::printf("  one source file changed              %7.2f s\n", oneFile);
    std::printf("  one picture deleted                  %7.2f s\n", oneOutput);
    std::fflush(stdout);

    // The tool's own summary of the finished output: its size by folder.
    runTool(args({}), Output::Shown);
    fs::remove_all(work);
    return 0;
}

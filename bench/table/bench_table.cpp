// The performance table: the game binary measured through its driver beside the floor program
// (bench/floor: the least SDL + EGL + GLES2 code that draws the same frame from the same files),
// in one run, on llvmpipe with LP_NUM_THREADS=0. Medians of interleaved rounds; figures, never
// pass/fail.
//
//   bench_table [--rounds N] [--frames N] [--pictures N] [--binary PATH] [--floor PATH] [--counter LIB]
//
// Rows: CPU per drawn play frame at rest and while panning, on the phone's screen (750x1334) and on
// one of a hundredth of its area (75x134, where the engine's own work is what is left); start to
// the first interactive menu frame (wall clock); draw calls in play; heap allocations per drawn frame
// (an LD_PRELOAD counter in both programs); peak resident memory in play and after playing on
// through N pictures; how many of 60 menu frames at rest needed drawing.
#include "driver_client.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

#ifndef KESTRELLE_GAME_BINARY
#define KESTRELLE_GAME_BINARY "kestrelle"
#endif
#ifndef KESTRELLE_FLOOR_BINARY
#define KESTRELLE_FLOOR_BINARY "kestrelle_floor"
#endif
#ifndef KESTRELLE_ALLOC_COUNTER_LIB
#define KESTRELLE_ALLOC_COUNTER_LIB ""
#endif

namespace {

const std::string kFrame = "advance " + std::to_string(1000.0 / 60.0);

struct Options {
    std::string binary = KESTRELLE_GAME_BINARY, floor = KESTRELLE_FLOOR_BINARY,
                counter = KESTRELLE_ALLOC_COUNTER_LIB;
    int rounds = 5, frames = 200, pictures = 30;
};

double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// VmRSS or VmHWM of a process, KiB.
long memoryKiB(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string k;
    while (in >> k) {
        if (k == key + ":") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// The allocation count the preloaded counter keeps in a file of its own.
class AllocationCount {
public:
    explicit AllocationCount(const fs::path& file) : file_(file) {
        std::ofstream(file_, std::ios::binary) << std::string(8, '\0');
        const int fd = open(file_.c_str(), O_RDONLY);
        if (fd < 0) return;
        void* m = mmap(nullptr, 8, PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        if (m != MAP_FAILED) count_ = static_cast<const volatile uint64_t*>(m);
    }
    ~AllocationCount() {
        if (count_) munmap(const_cast<uint64_t*>(count_), 8);
    }
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    uint64_t now() const { return count_ ? *count_ : 0; }
    bool counting() const { return count_ != nullptr; }
    const fs::path& file() const { return file_; }

private:
    fs::path file_;
    const volatile uint64_t* count_ = nullptr;
};

// The environment both programs run in: the software renderer on one thread, the counter preloaded.
void setEnvironment(const Options& o, const AllocationCount& count) {
    setenv("LP_NUM_THREADS", "0", 1);
    if (!o.counter.empty() && fs::exists(o.counter)) {
        setenv("LD_PRELOAD", o.counter.c_str(), 1);
        setenv("KESTRELLE_ALLOC_COUNTER", count.file().c_str(), 1);
    }
}

// The game through its driver, its printed lines out of the way.
class Game {
public:
    Game(const Options& o, const fs::path& documents, const std::string& screen)
        : app_(o.binary,
               {"--documents", documents.string(), "--time", "1700000000", "--seed", "7", "--screen", screen},
               {.wrapper = {"sh", "-c", "exec \"$@\" 2>/dev/null", "sh"}}) {}
    bool started() const { return app_.started(); }
    pid_t pid() const { return app_.pid(); }
    json send(const std::string& c) { return app_.send(c); }
    json state() { return app_.state(); }
    double cpuMs() { return send("cputime").value("ms", 0.0); }
    void quit() {
        send("quit");
        app_.finish();
    }

    // Past the daily present's alert and the daily list it opens, to the menu at rest (or, with
    // `play`, on into the play scene).
    bool reach(bool play) {
        for (int step = 0; step < 600; ++step) {
            const json s = state();
            const std::string scene = s.value("scene", "");
            const bool moving = s.value("transition", true);
            if (!moving) {
                if (play && scene == "GameScene") return true;
                if (s["overlay"] == "AlertOverlay")
                    send("tapon alert.ok");
                else if (scene == "GameEverydaysScene")
                    send("tapon panel.back");
                else if (scene == "menu" && s["overlay"].is_null() && step > 30) {
                    if (!play) return true;
                    send("tapon menu.start");
                }
            }
            send("advance 100");
        }
        return false;
    }
    // Allocations of a `draw` command while nothing is on the stage yet (the first frame, before any
    // time has run): its answer's share, with the GL driver's work on an empty frame.
    double emptyDrawAllocs(const AllocationCount& count) {
        send("draw"); // the first frame's one-time set-up
        const uint64_t a0 = count.now();
        for (int i = 0; i < 200; ++i)
            if (send("draw").value("drawCalls", -1) != 0) return NAN;
        return static_cast<double>(count.now() - a0) / 200;
    }
    // The driver's own CPU and allocations per command that runs no frame.
    double overheadAllocs() const { return overheadAllocs_; }
    void measureOverhead(const AllocationCount& count) {
        const uint64_t a0 = count.now();
        const double t0 = cpuMs();
        for (int i = 0; i < 1000; ++i)
            send("advance 0");
        overheadMs_ = (cpuMs() - t0) / 1000;
        overheadAllocs_ = static_cast<double>(count.now() - a0) / 1000;
    }
    // Per frame of `frames` frames, each run by `step` and then drawn: CPU (ms), allocations, the
    // draw calls of the last.
    struct Frames {
        double ms = 0, allocs = 0;
        int drawCalls = 0;
    };
    Frames drawnFrames(int frames, const AllocationCount& count, const std::function<void(int)>& step) {
        Frames f;
        send("service render finish");
        const uint64_t a0 = count.now();
        const double t0 = cpuMs();
        for (int i = 0; i < frames; ++i) {
            step(i);
            f.drawCalls = send("draw").value("drawCalls", 0);
        }
        send("service render finish");
        const double cpu = cpuMs() - t0;
        const double allocs = static_cast<double>(count.now() - a0);
        // Each frame is two commands (its step and the draw): their driver's share is taken off.
        f.ms = cpu / frames - 2 * overheadMs_;
        f.allocs = allocs / frames - 2 * overheadAllocs_;
        return f;
    }

private:
    DriverClient app_;
    double overheadMs_ = 0, overheadAllocs_ = 0;
};

fs::path freshDocuments(const fs::path& root, const std::string& name, int pictureIndex) {
    const fs::path dir = root / name;
    fs::remove_all(dir);
    fs::remove(dir.string() + ".preferences.json");
    fs::remove_all(dir.string() + ".caches");
    fs::remove_all(dir.parent_path() / "cloud");
    fs::create_directories(dir);
    std::ofstream(dir / "gameobjects.json")
        << R"({"studyManager":{"completed":true},"questionManager":{"quiestionIndex":)" << pictureIndex
        << "}}";
    return dir;
}

std::string at(double v) {
    return std::to_string(static_cast<int>(std::lround(v)));
}

struct PlayFigures {
    double restMs = NAN, panMs = NAN;
    double allocs = NAN; // per frame, less the driver's answers to `advance` and `draw`
    int drawCalls = 0;
    long peakKiB = 0;
};

// Rest and pan in the play scene on one screen; writes the frames' descriptions when asked.
// `emptyFrameAllocs` is the floor's count for an empty frame: the GL driver's share of an empty
// `draw`, so what is left of it is the answer's.
std::optional<PlayFigures> playGame(const Options& o, const fs::path& root, const std::string& screen,
                                    const AllocationCount& count, double emptyFrameAllocs,
                                    const fs::path* dumpRest = nullptr, const fs::path* dumpPan = nullptr) {
    Game g(o, freshDocuments(root, "play-" + screen, 2), screen);
    if (!g.started()) return std::nullopt;
    const double emptyDraw = g.emptyDrawAllocs(count);
    if (!g.reach(true)) return std::nullopt;
    g.send("advance 2000"); // the opening settles
    g.measureOverhead(count);
    PlayFigures p;
    const auto frame = [&](int) { g.send(kFrame); };
    const auto rest = g.drawnFrames(o.frames, count, frame);
    p.restMs = rest.ms;
    // drawnFrames took off two `advance 0` answers; a `draw` answer is a little longer.
    p.allocs = rest.allocs - (emptyDraw - g.overheadAllocs() - emptyFrameAllocs);
    p.drawCalls = rest.drawCalls;
    if (dumpRest) g.send("service render frame " + dumpRest->string());

    const json top = g.send("find game.top")["objects"][0];
    const double cx = top.value("x", 375.0), cy = top.value("y", 330.0);
    g.send("pinch " + at(cx) + " " + at(cy) + " 100 200 300"); // zoomed in twice
    g.send("advance 500");
    g.send("touch began 1 " + at(cx) + " " + at(cy));
    const auto move = [&](int i) {
        g.send("touch moved 1 " + at(cx + 150 * std::sin(i / 20.0)) + " " + at(cy + 40 * std::sin(i / 35.0)));
    };
    p.panMs = g.drawnFrames(o.frames, count, move).ms;
    if (dumpPan) g.send("service render frame " + dumpPan->string());
    g.send("touch ended 1 " + at(cx) + " " + at(cy));
    p.peakKiB = memoryKiB(g.pid(), "VmHWM");
    g.quit();
    return p;
}

// Wall clock from the start of the process to the first drawn frame of the menu that takes taps.
std::optional<double> startGame(const Options& o, const fs::path& root, const fs::path* dumpMenu = nullptr) {
    const fs::path docs = freshDocuments(root, "start", 2);
    const double t0 = nowMs();
    Game g(o, docs, "750x1334");
    if (!g.started()) return std::nullopt;
    for (int step = 0; step < 400; ++step) {
        const json found = g.send("find menu.start")["objects"];
        if (!found.empty() && found[0].value("takesTaps", false)) {
            g.send("draw");
            g.send("service render finish");
            const double ms = nowMs() - t0;
            if (dumpMenu) g.send("service render frame " + dumpMenu->string());
            g.quit();
            return ms;
        }
        g.send("advance 50");
    }
    g.quit();
    return std::nullopt;
}

// The floor program's answer, and the wall time it took.
std::optional<json> runFloor(const Options& o, const std::vector<std::string>& args,
                             double* wallMs = nullptr) {
    std::string cmd = "exec '" + o.floor + "'";
    for (const auto& a : args)
        cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    const double t0 = nowMs();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return std::nullopt;
    std::string line;
    int c;
    while ((c = std::fgetc(p)) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    if (wallMs) *wallMs = nowMs() - t0;
    pclose(p);
    const json j = json::parse(line, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

struct MenuFigures {
    int changed = 0, sampled = 0;
    double msPerFrame = NAN;
};

// The menu at rest: 60 frames after the openings have settled.
std::optional<MenuFigures> menuAtRest(const Options& o, const fs::path& root, const AllocationCount& count) {
    Game g(o, freshDocuments(root, "menu", 2), "750x1334");
    if (!g.started() || !g.reach(false)) return std::nullopt;
    g.send("advance 4000");                       // the logo's opening and the cards' drops are over
    if (g.state()["overlay"] == "AlertOverlay") { // the daily present came back round
        g.send("tapon alert.ok");
        if (!g.reach(false)) return std::nullopt;
        g.send("advance 4000");
    }
    MenuFigures m;
    for (int i = 0; i < 60; ++i) {
        g.send(kFrame);
        ++m.sampled;
        m.changed += g.state()["frame"].value("drawn", false);
    }
    g.measureOverhead(count);
    m.msPerFrame = g.drawnFrames(120, count, [&](int) { g.send(kFrame); }).ms;
    g.quit();
    return m;
}

struct PictureFigures {
    long inPlayKiB = 0, afterKiB = 0, peakKiB = 0;
    int played = 0;
};

// Plays on through `pictures` pictures from main picture 2: every zone found, the result, the next.
std::optional<PictureFigures> playPictures(const Options& o, const fs::path& root, int pictures) {
    Game g(o, freshDocuments(root, "pictures", 2), "750x1334");
    if (!g.started() || !g.reach(true)) return std::nullopt;
    PictureFigures f;
    bool inResult = false;
    for (int step = 0; step < 20000 && f.played < pictures; ++step) {
        const json s = g.state();
        const std::string scene = s.value("scene", "");
        if (s.value("transition", true)) {
            g.send("advance 100");
            continue;
        }
        if (s["overlay"] == "AlertOverlay") {
            g.send("tapon alert.ok");
        } else if (scene == "GameScene") {
            inResult = false;
            if (f.played == 0 && f.inPlayKiB == 0) f.inPlayKiB = memoryKiB(g.pid(), "VmRSS");
            const json zones = s["play"]["zones"];
            bool tapped = false;
            for (const auto& z : zones)
                if (!z.value("found", true)) {
                    g.send("tap " + at(z["a"]["x"].get<double>()) + " " + at(z["a"]["y"].get<double>()));
                    g.send("advance 1200");
                    tapped = true;
                    break;
                }
            if (!tapped) g.send("advance 200");
        } else if (scene == "GameResultScene") {
            if (!inResult) ++f.played;
            inResult = true;
            g.send("advance 3000");
            if (f.played < pictures) g.send("tapon result.next");
        } else if (scene == "GameCompleteScene") {
            g.send("advance 4000");
            g.send("tapon complete.next");
        } else {
            g.send("advance 100");
        }
    }
    g.send("advance 2000");
    g.send("draw");
    f.afterKiB = memoryKiB(g.pid(), "VmRSS");
    f.peakKiB = memoryKiB(g.pid(), "VmHWM");
    g.quit();
    return f;
}

void row(const char* measure, const std::string& ours, const std::string& floor, const std::string& ratio,
         const char* goal) {
    std::printf("| %-44s | %-22s | %-12s | %-7s | %-18s |\n", measure, ours.c_str(), floor.c_str(),
                ratio.c_str(), goal);
}

std::string fixed(double v, int digits, const char* unit = "") {
    if (std::isnan(v)) return "n/a";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f%s", digits, v, unit);
    return buf;
}

std::string ratio(double ours, double floor) {
    if (std::isnan(ours) || std::isnan(floor) || floor <= 0) return "n/a";
    return fixed(ours / floor, 2, "x");
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--rounds")
            o.rounds = std::max(1, std::atoi(v.c_str()));
        else if (a == "--frames")
            o.frames = std::max(20, std::atoi(v.c_str()));
        else if (a == "--pictures")
            o.pictures = std::max(1, std::atoi(v.c_str()));
        else if (a == "--binary")
            o.binary = v;
        else if (a == "--floor")
            o.floor = v;
        else if (a == "--counter")
            o.counter = v;
        else {
            std::fprintf(stderr, "bench_table: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    std::string tmp = (fs::temp_directory_path() / "kestrelle-bench-table-XXXXXX").string();
    if (!mkdtemp(tmp.data())) return 1;
    const fs::path root = tmp;
    AllocationCount count(root / "allocations");
    setEnvironment(o, count);
    std::printf(
        "Performance table: %s against the floor %s; %d rounds, %d frames a phase; LP_NUM_THREADS=%s%s\n",
        o.binary.c_str(), o.floor.c_str(), o.rounds, o.frames, std::getenv("LP_NUM_THREADS"),
        count.counting() && std::getenv("LD_PRELOAD") ? "" : " (allocations not counted)");
    std::fflush(stdout);

    // The frames the floor draws, as the game drew them.
    const fs::path rest750 = root / "rest-750.json", pan750 = root / "pan-750.json";
    const fs::path rest75 = root / "rest-75.json", pan75 = root / "pan-75.json", menu = root / "menu.json";
    const auto empty = runFloor(o, {"empty", "750x1334", std::to_string(o.frames)});
    const double emptyFrameAllocs = empty ? empty->value("allocsPerFrame", 0.0) : 0.0;
    const auto p750 = playGame(o, root, "750x1334", count, emptyFrameAllocs, &rest750, &pan750);
    const auto p75 = playGame(o, root, "75x134", count, emptyFrameAllocs, &rest75, &pan75);
    const auto s0 = startGame(o, root, &menu);
    if (!p750 || !p75 || !s0) {
        std::fprintf(stderr, "bench_table: the game did not reach the menu or the play scene (%s)\n",
                     o.binary.c_str());
        return 1;
    }

    std::map<std::string, std::vector<double>> ours, floor;
    int drawCalls = p750->drawCalls, floorCalls = 0;
    long peakKiB = p750->peakKiB, floorPeakKiB = 0;
    for (int r = 0; r < o.rounds; ++r) {
        double wall = 0;
        if (runFloor(o, {"start", menu.string()}, &wall)) floor["start"].push_back(wall);
        if (const auto s = startGame(o, root)) ours["start"].push_back(*s);
        for (const auto& [screen, restFile, panFile] : {std::tuple{std::string("750"), rest750, pan750},
                                                        std::tuple{std::string("75"), rest75, pan75}}) {
            if (const auto f = runFloor(o, {"frames", restFile.string(), std::to_string(o.frames)})) {
                floor["rest" + screen].push_back(f->value("cpuPerFrameMs", NAN));
                if (screen == "750") {
                    floor["allocs"].push_back(f->value("allocsPerFrame", NAN));
                    floorCalls = f->value("drawCalls", 0);
                    floorPeakKiB = std::max(floorPeakKiB, f->value("peakRssKiB", 0L));
                }
            }
            if (const auto f = runFloor(o, {"frames", panFile.string(), std::to_string(o.frames)}))
                floor["pan" + screen].push_back(f->value("cpuPerFrameMs", NAN));
            if (const auto p =
                    playGame(o, root, screen == "750" ? "750x1334" : "75x134", count, emptyFrameAllocs)) {
                ours["rest" + screen].push_back(p->restMs);
                ours["pan" + screen].push_back(p->panMs);
                if (screen == "750") {
                    ours["allocs"].push_back(p->allocs);
                    peakKiB = std::max(peakKiB, p->peakKiB);
                }
            }
        }
        std::fprintf(stderr, "bench_table: round %d of %d done\n", r + 1, o.rounds);
    }
    const auto m = menuAtRest(o, root, count);
    const auto pics = playPictures(o, root, o.pictures);

    const auto med = [](std::map<std::string, std::vector<double>>& t, const char* k) {
        return median(t[k]);
    };
    std::printf("\n");
    row("measure", "Kestrelle", "floor", "ratio", "goal");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(24, '-').c_str(),
                std::string(14, '-').c_str(), std::string(9, '-').c_str(), std::string(20, '-').c_str());
    for (const auto& [key, label, goal] :
         {std::tuple{"rest750", "CPU per drawn play frame, 750x1334, rest", "<= 1.05x floor"},
          std::tuple{"pan750", "CPU per drawn play frame, 750x1334, pan", "<= 1.05x floor"},
          std::tuple{"rest75", "engine overhead: the same at 75x134, rest", "<= 1.2x floor"},
          std::tuple{"pan75", "engine overhead: the same at 75x134, pan", "<= 1.2x floor"}}) {
        const double a = med(ours, key), b = med(floor, key);
        row(label, fixed(a, 3, " ms"), fixed(b, 3, " ms"), ratio(a, b), goal);
    }
    row("start -> first interactive menu frame", fixed(med(ours, "start"), 0, " ms"),
        fixed(med(floor, "start"), 0, " ms"), ratio(med(ours, "start"), med(floor, "start")),
        "<= 1.3x floor");
    row("draw calls in play", std::to_string(drawCalls), std::to_string(floorCalls), "", "<= 12");
    row("heap allocations per drawn frame", fixed(med(ours, "allocs"), 1), fixed(med(floor, "allocs"), 1),
        ratio(med(ours, "allocs"), med(floor, "allocs")), "<= floor");
    row("peak RSS in play", fixed(static_cast<double>(peakKiB) / 1024, 0, " MiB"),
        fixed(static_cast<double>(floorPeakKiB) / 1024, 0, " MiB"), "", "<= 150 MiB");
    if (pics)
        row(("RSS after " + std::to_string(pics->played) + " pictures (at picture 1; peak)").c_str(),
            fixed(static_cast<double>(pics->afterKiB) / 1024, 0, " MiB") + " (" +
                fixed(static_cast<double>(pics->inPlayKiB) / 1024, 0, "; ") +
                fixed(static_cast<double>(pics->peakKiB) / 1024, 0, ")"),
            "", "", "<= 150 MiB, flat");
    if (m)
        row("menu: frames redrawn at rest",
            std::to_string(m->changed) + " of " + std::to_string(m->sampled) + " (" +
                fixed(m->msPerFrame, 1, " ms") + ")",
            "", "", "only what moves");
    fs::remove_all(root);
    return 0;
}

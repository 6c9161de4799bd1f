// Play scene figures (never pass/fail), measured on the game binary through its driver:
//  - the game's CPU per frame (its own clock, `cputime`): the frame's update alone (`advance`), and
//    the update with the frame drawn (`draw`: batching and the software GL), less the driver's
//    own cost per command, at rest, while panning and while stars fly to the row;
//  - draw calls and vertices of the drawn frames, and how many frames changed at all (a still
//    scene should not need drawing), sampled from `state.frame`.
//
//   bench_play [--binary PATH] [--frames N]
#include "driver_client.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

#ifndef KESTRELLE_GAME_BINARY
#define KESTRELLE_GAME_BINARY "kestrelle"
#endif

const std::string kFrame = "advance " + std::to_string(1000.0 / 60.0);

struct Row {
    std::string phase;
    double updateMs = 0, frameMs = 0; // CPU per frame: update alone; update and draw
    int changed = 0, sampled = 0;     // frames that needed drawing, of those sampled
    double drawCalls = 0, vertices = 0;
    int maxDrawCalls = 0;
};

class Bench {
public:
    Bench(const std::string& binary, const std::string& documents, const std::string& screen)
        : app_(binary,
               {"--documents", documents, "--time", "1700000000", "--seed", "7", "--screen", screen}) {}

    bool started() const { return app_.started(); }
    nlohmann::json send(const std::string& c) { return app_.send(c); }
    nlohmann::json state() { return app_.state(); }
    double cpuMs() { return send("cputime").value("ms", 0.0); }

    // From the start to the play scene: the menu's daily-present alert, the daily list it opens.
    bool toPlay() {
        for (int step = 0; step < 400; ++step) {
            const auto s = state();
            const std::string scene = s.value("scene", "");
            if (scene == "GameScene" && !s.value("transition", true)) return true;
            if (!s.value("transition", true)) {
                if (s["overlay"] == "AlertOverlay")
                    send("tapon alert.ok");
                else if (scene == "GameEverydaysScene")
                    send("tapon panel.back");
                else if (scene == "menu" && s["overlay"].is_null() && step > 30)
                    send("tapon menu.start");
            }
            send("advance 100");
        }
        return false;
    }

    // The driver's CPU per command that runs no frame, taken off every figure.
    void measureOverhead() {
        const double t0 = cpuMs();
        for (int i = 0; i < 2000; ++i)
            send("advance 0");
        overheadMs_ = (cpuMs() - t0) / 2000;
    }
    double overheadMs() const { return overheadMs_; }

    // CPU per frame of `frames` frames, each run by `step` and drawn too when asked.
    double cpuPerFrame(Row& row, int frames, bool draw, const std::function<void(int)>& step) {
        const double t0 = cpuMs();
        for (int i = 0; i < frames; ++i) {
            step(i);
            if (!draw) continue;
            const auto f = send("draw");
            const int calls = f.value("drawCalls", 0);
            row.drawCalls += calls;
            row.vertices += f.value("vertices", 0);
            row.maxDrawCalls = std::max(row.maxDrawCalls, calls);
        }
        return (cpuMs() - t0) / frames - overheadMs_ * (draw ? 2 : 1);
    }
    // Whether the frame `step` runs needed drawing, frame by frame.
    void sampleChanged(Row& row, int frames, const std::function<void(int)>& step) {
        for (int i = 0; i < frames; ++i) {
            step(i);
            ++row.sampled;
            row.changed += state()["frame"].value("drawn", false);
        }
    }

    nlohmann::json zones() { return state()["play"]["zones"]; }
    void tapZone(size_t i) {
        const auto z = zones()[i]["a"];
        send("tap " + std::to_string(z["x"].get<double>()) + " " + std::to_string(z["y"].get<double>()));
    }

private:
    DriverClient app_;
    double overheadMs_ = 0;
};

void print(const std::vector<Row>& rows, int drawnFrames) {
    std::printf("%-12s %12s %12s %9s %11s %9s %9s\n", "phase", "update ms", "+draw ms", "changed",
                "draw calls", "max calls", "vertices");
    for (const auto& r : rows)
        std::printf("%-12s %12.4f %12.4f %4d/%-4d %11.1f %9d %9.0f\n", r.phase.c_str(), r.updateMs, r.frameMs,
                    r.changed, r.sampled, r.drawCalls / drawnFrames, r.maxDrawCalls,
                    r.vertices / drawnFrames);
}

} // namespace

constexpr int kFlight = 45; // frames of one star's flight, measured from the tap

// The three phases, on a documents folder of their own and that screen size.
bool measure(const std::string& binary, const std::string& screen, int frames, std::vector<Row>& rows,
             double& overhead) {
    std::string dir = (fs::temp_directory_path() / "kestrelle-bench-play-XXXXXX").string();
    if (!mkdtemp(dir.data())) return false;
    // Past the tutorial, on main picture 2.
    std::ofstream(fs::path(dir) / "gameobjects.json")
        << R"({"studyManager":{"completed":true},"questionManager":{"quiestionIndex":2}})";
    bool ok = false;
    {
        Bench b(binary, dir, screen);
        ok = b.started() && b.toPlay();
        if (ok) {
            b.send("advance 2000"); // the opening transitions settle
            b.measureOverhead();
            overhead = b.overheadMs();
            const auto top = b.send("find game.top")["objects"][0];
            const double cx = top["x"], cy = top["y"];
            const auto at = [](double v) { return std::to_string(static_cast<int>(std::lround(v))); };
            const auto frame = [&](int) { b.send(kFrame); };

            Row rest{.phase = "rest"};
            rest.updateMs = b.cpuPerFrame(rest, frames, false, frame);
            rest.frameMs = b.cpuPerFrame(rest, frames, true, frame);
            b.sampleChanged(rest, 120, frame);
            rows.push_back(rest);

            // Zoomed in, one finger moving the pictures to and fro (each moved touch runs a frame).
            b.send("pinch " + at(cx) + " " + at(cy) + " 100 200 300");
            b.send("advance 500");
            b.send("touch began 1 " + at(cx) + " " + at(cy));
            const auto move = [&](int i) {
                b.send("touch moved 1 " + at(cx + 150 * std::sin(i / 20.0)) + " " +
                       at(cy + 40 * std::sin(i / 35.0)));
            };
            Row pan{.phase = "panning x2"};
            pan.updateMs = b.cpuPerFrame(pan, frames, false, move);
            pan.frameMs = b.cpuPerFrame(pan, frames, true, move);
            b.sampleChanged(pan, 120, move);
            b.send("touch ended 1 " + at(cx) + " " + at(cy));
            b.send("advance 1500");
            b.send("pinch " + at(cx) + " " + at(cy) + " 200 50 300"); // back to scale 1
            b.send("advance 1500");
            rows.push_back(pan);

            // Four stars, each timed over its flight from the tap (six finds would end the picture).
            Row stars{.phase = "star flight"};
            for (size_t z = 0; z < 4; ++z) {
                b.tapZone(z);
                if (z == 0) stars.updateMs = b.cpuPerFrame(stars, kFlight, false, frame);
                if (z == 1) stars.frameMs = b.cpuPerFrame(stars, kFlight, true, frame);
                if (z >= 2) b.sampleChanged(stars, kFlight, frame);
                b.send("advance 1500");
            }
            // Per drawn frame, like the other rows.
            stars.drawCalls *= static_cast<double>(frames) / kFlight;
            stars.vertices *= static_cast<double>(frames) / kFlight;
            rows.push_back(stars);
        }
        b.send("quit");
    }
    fs::remove_all(dir);
    return ok;
}

int main(int argc, char** argv) {
    std::string binary = KESTRELLE_GAME_BINARY;
    int frames = 600;
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--binary" && i + 1 < argc)
            binary = argv[i + 1];
        else if (a == "--frames" && i + 1 < argc)
            frames = std::max(60, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "bench_play: unknown option %s (--binary PATH, --frames N)\n", a.c_str());
            return 2;
        }
    }
    // The software renderer on the game's own thread, as in the tests, so runs compare.
    setenv("LP_NUM_THREADS", "0", 0);
    std::printf("Play scene of %s: CPU per frame in ms, %d frames each (%d in flight); LP_NUM_THREADS=%s\n",
                binary.c_str(), frames, kFlight, std::getenv("LP_NUM_THREADS"));
    // The phone's screen, and one of a hundredth of its area: what is left there is the engine's and
    // the GL driver's work per frame, with little of the software renderer's filling of pixels.
    for (const char* screen : {"750x1334", "75x134"}) {
        std::vector<Row> rows;
        double overhead = 0;
        if (!measure(binary, screen, frames, rows, overhead)) {
            std::fprintf(stderr, "bench_play: the game did not reach the play scene (%s)\n", binary.c_str());
            return 1;
        }
        std::printf("\nscreen %s (the driver's %.4f ms per command taken off)\n", screen, overhead);
        print(rows, frames);
    }
    return 0;
}

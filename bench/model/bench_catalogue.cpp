// Catalogue growth: the level data load, every catalogue manager's startGame merge and the save
// (the saved game record and the balances) for 1,000, 10,000 and 100,000 pictures. Google
// Benchmark reports each step; the table at the end gives one start-up (load + merge + save) per
// size in milliseconds, with bytes per picture of the level data and of the saved record, so the
// growth shows.
#include "BusinessLayer/Managers/EconomyManager.h"
#include "BusinessLayer/Managers/ObjectManager.h"
#include "BusinessLayer/Managers/QuestionDayManager.h"
#include "BusinessLayer/Managers/QuestionManager.h"
#include "BusinessLayer/Managers/QuestionOnlineManager.h"
#include "Utils/files.h"

#include "engine/files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::temp_directory_path() / "kestrelle-bench-model";

// A catalogue of `pictures`: 80 % main, 10 % daily and 10 % duel pictures, six zones each.
Json makeLevelData(int pictures) {
    const int days = pictures / 10, duels = pictures / 10, mains = pictures - days - duels;
    auto picture = [](int seed) {
        Json z = Json::array();
        for (int k = 0; k < 6; ++k) {
            Json zone = {{"x", (seed * 37 + k * 91) % 600 - 300}, {"y", (seed * 11 + k * 47) % 360 - 180}};
            if (k % 2 == 0) zone["r"] = 40 + (seed + k) % 40;
            z.push_back(std::move(zone));
        }
        return Json{{"z", std::move(z)}};
    };
    Json data = {{"questions", Json::object()},
                 {"questionsday", Json::object()},
                 {"questionsonline", Json::object()},
                 {"players", {{"me", {{"1", Json::object()}}}, {"other", Json::array()}}},
                 {"study", Json::object()}};
    for (int i = 1; i <= mains; ++i)
        data["questions"][std::to_string(i)] = picture(i);
    for (int i = 1; i <= days; ++i)
        data["questionsday"][std::to_string(i)] = picture(100000 + i);
    for (int i = 1; i <= duels; ++i) {
        Json rec = picture(200000 + i);
        rec["i"] = i;
        data["questionsonline"][std::to_string(1000000 + i)] = std::move(rec);
    }
    return data;
}

// A saved game record of a player well into the game: every daily picture opened and played.
Json makeSavedRecord(const Json& data) {
    Json days = Json::array();
    for (const auto& [id, rec] : data["questionsday"].items())
        days.push_back({{"id", id}, {"o", true}, {"sum", 2}, {"t", 1767225600}});
    Json mains = Json::array();
    for (const auto& [id, rec] : data["questions"].items())
        mains.push_back({{"id", id}});
    return {{"questionManager", {{"objects", mains}, {"quiestionIndex", 42}}},
            {"questionDayManager", {{"objects", days}, {"quiestionIndex", 3}}},
            {"questionOnlineManager", {{"quiestionIndex", 7}}}};
}

struct Catalogue {
    int pictures = 0;
    size_t dataBytes = 0;
};

// Writes the level data and the saved record of one size into its own resources and documents.
Catalogue prepare(int pictures) {
    const fs::path dir = kRoot / std::to_string(pictures);
    fs::create_directories(dir / "GameResources");
    fs::create_directories(dir / "docs");
    const Json data = makeLevelData(pictures);
    const std::string text = data.dump();
    engine::files::writeFileAtomic((dir / "GameResources" / "dataobjects.json").string(), text);
    engine::files::writeFileAtomic((dir / "docs" / "gameobjects.json").string(),
                                   makeSavedRecord(data).dump());
    filesPath::setRoots({.resources = dir.string(), .documents = (dir / "docs").string()});
    return {.pictures = pictures, .dataBytes = text.size()};
}

// The start-up of the catalogue: load, merge, and the save that follows.
struct Game {
    ObjectManager objects;
    EconomyManager economy;
    QuestionManager main;
    QuestionDayManager days;
    QuestionOnlineManager online{main};

    Game() {
        objects.addSavedRecordOwner(&main);
        objects.addSavedRecordOwner(&days);
        objects.addSavedRecordOwner(&online);
    }
    void load() {
        economy.loadEconomyObjects();
        objects.loadGameObjects();
        const auto level = objects.loadDataObjects();
        for (QuestionManagerBase* m : managers())
            m->loadBaseData(level.data);
    }
    void merge() {
        Json& record = *objects.gameObjects();
        for (QuestionManagerBase* m : managers())
            m->startGame(record);
    }
    size_t save() {
        const auto game = objects.saveGameObjects();
        economy.saveEconomyObjects();
        return game ? game->contents.dump().size() : 0;
    }
    std::vector<QuestionManagerBase*> managers() { return {&main, &days, &online}; }
};

void BM_LevelDataLoad(benchmark::State& state) {
    const Catalogue c = prepare(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto objects = std::make_unique<ObjectManager>();
        benchmark::DoNotOptimize(objects->loadDataObjects().data);
        state.PauseTiming(); // freeing the catalogue is not part of loading it
        objects.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_picture"] = static_cast<double>(c.dataBytes) / c.pictures;
    state.SetItemsProcessed(state.iterations() * c.pictures);
}

void BM_StartGameMerge(benchmark::State& state) {
    const Catalogue c = prepare(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>();
        game->load();
        state.ResumeTiming();
        game->merge();
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * c.pictures);
}

void BM_SaveGame(benchmark::State& state) {
    const Catalogue c = prepare(static_cast<int>(state.range(0)));
    Game game;
    game.load();
    game.merge();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = game.save();
    state.counters["saved_bytes_per_picture"] = static_cast<double>(bytes) / c.pictures;
    state.SetItemsProcessed(state.iterations() * c.pictures);
}

BENCHMARK(BM_LevelDataLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartGameMerge)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One start-up per size, the best of five, as one table.
void printTable() {
    std::printf("\n%10s %10s %10s %10s %10s %10s %12s %12s\n", "pictures", "load ms", "merge ms", "save ms",
                "total ms", "us/pic", "data B/pic", "saved B/pic");
    for (int pictures : {1000, 10000, 100000}) {
        const Catalogue c = prepare(pictures);
        double best[3] = {1e18, 1e18, 1e18};
        size_t savedBytes = 0;
        for (int run = 0; run < 5; ++run) {
            Game game;
            auto t0 = std::chrono::steady_clock::now();
            game.load();
            best[0] = std::min(best[0], msSince(t0));
            t0 = std::chrono::steady_clock::now();
            game.merge();
            best[1] = std::min(best[1], msSince(t0));
            t0 = std::chrono::steady_clock::now();
            savedBytes = game.save();
            best[2] = std::min(best[2], msSince(t0));
        }
        const double total = best[0] + best[1] + best[2];
        // Time per picture stays flat while the growth is linear.
        std::printf("%10d %10.2f %10.2f %10.2f %10.2f %10.2f %12.1f %12.1f\n", pictures, best[0], best[1],
                    best[2], total, total * 1000.0 / pictures, static_cast<double>(c.dataBytes) / pictures,
                    static_cast<double>(savedBytes) / pictures);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    std::error_code ec;
    fs::remove_all(kRoot, ec);
    return 0;
}

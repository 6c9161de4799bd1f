/*
 * Holds the game's printed-line log, its boot step, one shared random generator and a few JSON
 * list helpers. Printed text passes through printLine, which sends it out and keeps a bounded
 * copy. The random functions draw from the same generator, so an extra draw anywhere shifts the
 * results that follow.
 */
#include "Utils/Utils.h"

#include <cstdio>

namespace utils {

namespace {
constexpr size_t kKeptLines = 1000;
std::vector<std::string> g_lines;
std::function<void(const std::string&)> g_sink;

std::mt19937_64& engineRef() {
    // Created on first use, so it is ready even for a call made during static initialization;
    // until seeded otherwise it runs from seed 0.
    static std::mt19937_64 e(0);
    return e;
}
} // namespace

void boot(const BootOptions& o) {
    DebugMode = o.debugMode;
    DebugService = o.debugService;
    DebugVideo = o.debugVideo;
    if (DebugMode) printLine("!!!!!! DebugMode ACTIVE!!!");

    platform.this_ = o.platform;
    environment.this_ = o.environment;
    targetAppStore.this_ = o.targetAppStore;
    // On the simulator an ios or android platform overrides the store passed in; another platform
    // keeps it.
    if (environment.this_ == EnvironmentDescriptor::simulator) {
        if (platform.this_ == PlatformDescriptor::ios)
            targetAppStore.this_ = TargetAppStoreDescriptor::apple;
        else if (platform.this_ == PlatformDescriptor::android)
            targetAppStore.this_ = TargetAppStoreDescriptor::google;
    }
    seedRandom(o.randomSeed);
}

void printLine(std::string_view text) {
    std::string line(text);
    if (g_sink)
        g_sink(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    // Drops the older half at once rather than one line per call: at 1000 lines, 500 go and the
    // new one makes 501.
    if (g_lines.size() >= kKeptLines) g_lines.erase(g_lines.begin(), g_lines.begin() + kKeptLines / 2);
    g_lines.push_back(std::move(line));
}

void setPrintSink(std::function<void(const std::string&)> sink) { g_sink = std::move(sink); }

const std::vector<std::string>& printedLines() { return g_lines; }
void clearPrintedLines() { g_lines.clear(); }

std::mt19937_64& randomEngine() { return engineRef(); }
void seedRandom(uint64_t seed) { engineRef().seed(seed); }

} // namespace utils

void print_(std::string_view text) {
    if (DebugService) utils::printLine(text);
}

void processEventTable(const Json& event, std::string_view label) {
    if (!DebugService) return;
    std::string phase;
    // The checks must precede the read, since operator[] on a const Json is undefined for a
    // missing key.
    if (event.is_object() && event.contains("phase") && event["phase"].is_string())
        phase = event["phase"].get<std::string>();
    std::string dump = event.dump(4);
    std::erase(dump, '\\');
    std::string text(label);
    text += " : Process Event Table \nPHASE: " + phase + " - - - - - - - - - - - -\n" + dump;
    utils::printLine(text);
}

Json& sortTable(Json& list, const std::string& field) {
    // Anything but an array comes back unchanged; an array is sorted in place and returned by the
    // same reference.
    if (!list.is_array()) return list;
    auto has = [&](const Json& r) { return r.is_object() && r.contains(field); };
    std::stable_sort(list.begin(), list.end(), [&](const Json& a, const Json& b) {
        if (!has(a) || !has(b)) return false;
        return a[field] < b[field];
    });
    return list;
}

Json reverseTable(const Json& list) {
    Json out = Json::array();
    // A value that is not an array yields an empty array.
    if (!list.is_array()) return out;
    for (auto it = list.rbegin(); it != list.rend(); ++it) out.push_back(*it);
    return out;
}

double mathRandom() { return std::uniform_real_distribution<double>(0.0, 1.0)(utils::randomEngine()); }
int64_t mathRandom(int64_t m) { return mathRandom(1, m); }
int64_t mathRandom(int64_t m, int64_t n) {
    // The distribution requires ordered bounds, so mathRandom(5, 2) draws from 2 to 5 and
    // mathRandom(0) gives 0 or 1.
    if (n < m) std::swap(m, n);
    return std::uniform_int_distribution<int64_t>(m, n)(utils::randomEngine());
}

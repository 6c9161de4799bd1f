// Utils.h — the game's global switches, platform descriptors and utility functions.
//
// These are defined before any other module and are used everywhere. Records that travel between
// modules (saved files, events, level data) are JSON values.
#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using Json = nlohmann::json;

// Debug switches; all false in a release build.
inline bool DebugMode = false;    // developer mode
inline bool DebugService = false; // service test modes and event printing
inline bool DebugVideo = false;   // promo-recording mode

// Platform descriptors: the detected value is `this_`, the possible values are the constants.
struct PlatformDescriptor {
    static constexpr const char* ios = "ios";
    static constexpr const char* android = "android";
    std::string this_ = android;
};
struct TargetAppStoreDescriptor {
    static constexpr const char* apple = "apple";
    static constexpr const char* google = "google";
    static constexpr const char* amazon = "amazon";
    static constexpr const char* samsung = "samsung";
    static constexpr const char* huawei = "huawei";
    static constexpr const char* none = "none";
    std::string this_ = none;
};
struct EnvironmentDescriptor {
    static constexpr const char* simulator = "simulator";
    static constexpr const char* device = "device";
    std::string this_ = simulator;
};
inline PlatformDescriptor platform;
inline TargetAppStoreDescriptor targetAppStore;
inline EnvironmentDescriptor environment;

namespace utils {

struct BootOptions {
    bool debugMode = false;
    bool debugService = false;
    bool debugVideo = false;
    std::string platform = PlatformDescriptor::android;
    std::string targetAppStore = TargetAppStoreDescriptor::none;
    std::string environment = EnvironmentDescriptor::simulator;
    uint64_t randomSeed = 0; // the start moment in whole seconds, as the game seeds it
};

// Sets the debug switches and the platform descriptors (the simulator's store follows its host
// platform), seeds the random generator and prints the debug-mode line.
void boot(const BootOptions& options);

// The system's printed lines: always printed (stderr) and kept for tests and the driver.
void printLine(std::string_view text);
// Where printed lines go besides the in-memory log; the engine points it at its own log.
void setPrintSink(std::function<void(const std::string&)> sink);
const std::vector<std::string>& printedLines(); // the most recent lines, oldest first
void clearPrintedLines();

// The one random generator of the game; seeded at boot so a seeded run is repeatable.
std::mt19937_64& randomEngine();
void seedRandom(uint64_t seed);

} // namespace utils

// print_ prints only with DebugService.
void print_(std::string_view text);
// Prints an event for inspection, only with DebugService.
void processEventTable(const Json& event, std::string_view label);

// Halves away from zero: mathRound(2.5) == 3, mathRound(-2.5) == -3.
inline double mathRound(double x) { return x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); }

template <typename T> T clamp(T x, T low, T high) { return std::min(std::max(x, low), high); }

inline bool istable(const Json& x) { return x.is_object() || x.is_array(); }

// Sorts a list of records ascending by a field; records lacking it never compare as less.
Json& sortTable(Json& list, const std::string& field);

// Fisher-Yates in place with the game's random generator.
template <typename T> void shuffleTable(std::vector<T>& list) {
    for (size_t i = list.size(); i >= 2; --i) {
        std::uniform_int_distribution<size_t> pick(0, i - 1);
        std::swap(list[i - 1], list[pick(utils::randomEngine())]);
    }
}

inline size_t countTable(const Json& record) { return istable(record) ? record.size() : 0; }
template <typename K, typename V> size_t countTable(const std::map<K, V>& record) { return record.size(); }

template <typename T> std::vector<T> reverseTable(const std::vector<T>& list) {
    return std::vector<T>(list.rbegin(), list.rend());
}
Json reverseTable(const Json& list);

template <typename T> bool isDuplicatesInArray(const std::vector<T>& list) {
    std::set<T> seen;
    for (const auto& v : list)
        if (!seen.insert(v).second) return true;
    return false;
}

template <typename T> std::set<T> findDuplicates(const std::vector<T>& list) {
    std::set<T> seen, dups;
    for (const auto& v : list)
        if (!seen.insert(v).second) dups.insert(v);
    return dups;
}

struct Point {
    double x = 0;
    double y = 0;
};
struct PointPair {
    Point start;
    Point finish;
};
inline double distanceBetweenPoints(const PointPair& p) {
    return mathRound(std::hypot(p.finish.x - p.start.x, p.finish.y - p.start.y));
}

inline double divisionByZero(double a, double b) { return b == 0 ? 0 : a / b; }

// Short names for the standard math functions.
inline constexpr double mathPI = 3.14159265358979323846;
inline double mathFloor(double x) { return std::floor(x); }
inline double mathCeil(double x) { return std::ceil(x); }
inline double mathAbs(double x) { return std::fabs(x); }
inline double mathMin(double a, double b) { return std::min(a, b); }
inline double mathMax(double a, double b) { return std::max(a, b); }
inline double mathPow(double a, double b) { return std::pow(a, b); }
inline double mathSqrt(double x) { return std::sqrt(x); }
inline double mathCos(double x) { return std::cos(x); }
inline double mathSin(double x) { return std::sin(x); }
inline double mathRad(double deg) { return deg * mathPI / 180.0; }
inline double mathDeg(double rad) { return rad * 180.0 / mathPI; }
// mathRandom(): [0, 1); mathRandom(m): an integer in 1..m; mathRandom(m, n): an integer in m..n.
double mathRandom();
int64_t mathRandom(int64_t m);
int64_t mathRandom(int64_t m, int64_t n);

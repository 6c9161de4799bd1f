/*
 * Frame time is the steady clock's distance from a reading taken at construction, so changing the
 * system clock can't make it jump; calendar seconds come straight from the system clock.
 */
#include "engine/clock.h"

#include <chrono>

namespace engine {

namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

SystemClock::SystemClock() : startNs_(steadyNs()) {}

double SystemClock::frameMs() const {
    return static_cast<double>(steadyNs() - startNs_) / 1e6;
}

int64_t SystemClock::epochSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace engine

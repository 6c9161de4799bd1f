// Opens the headless backend and draws a frame, then leaks 64 bytes on purpose; the sanitizer
// build's leak report at exit must name those bytes and nothing of the GL driver.
#include "engine/app.h"

#include <cstdio>

namespace {
int* volatile kept = nullptr; // volatile: the allocation cannot be optimised away
}

int main() {
    engine::App app({.options = {.headless = true}});
    if (!app.open()) {
        std::fprintf(stderr, "leak probe: no headless GL context: %s\n", app.error().c_str());
        return 1;
    }
    app.start();
    app.drawNow();
    kept = new int[16];
    kept = nullptr;
    app.quit();
    return 0;
}

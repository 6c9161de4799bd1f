// Entry point. Until the engine is wired in, the game starts its model headless and prints its
// diagnostics.
#include <cstdio>

int main() {
    std::puts("kestrelle: the game model starts here");
    return 0;
}

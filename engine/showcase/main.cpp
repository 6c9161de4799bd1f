// kestrelle_showcase: the engine on its own, with the same options as the game.
#include "showcase_scene.h"

int main(int argc, char** argv) {
    showcase::Counters counters;
    return engine::runMain(
        argc, argv,
        {.title = "Kestrelle engine showcase", .resourceRoot = {}, .setup = [&](engine::Engine& e) {
             return showcase::install(e, counters, e.app().storage().temporary);
         }});
}

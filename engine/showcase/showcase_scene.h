// The showcase scene: a little of everything the engine draws and dispatches, with names the
// driver can find ("showcase.button", "showcase.clip", "showcase.row.N", ...).
#pragma once

#include "engine/engine.h"

#include <string>

namespace showcase {

struct Counters {
    int buttonTaps = 0;
    int rowTaps = 0;
    int lastRow = 0;
    int backKeys = 0;
};

// Registers "showcase" with the scene manager and the driver's state, and goes to it.
bool install(engine::Engine& engine, Counters& counters, const std::string& imageFolder);

} // namespace showcase

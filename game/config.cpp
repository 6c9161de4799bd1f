/*
 * Builds the settings once, on first request, from their defaults.
 */
#include "config.h"

namespace config {

const Application& application() {
    static const Application app;
    return app;
}

} // namespace config

/*
 * Hands the mode's three settings to the picture code under that code's names and returns its
 * result.
 */
#include "tool_modes.h"

#include "pictures/verify_mode.h"

namespace assetgen {

int runToolMode(const Context& context, const ToolMode& mode, const RunOptions& options) {
    return pictures::runPictureModes(
        context, {.verify = mode.verifyPictures, .contactDir = mode.contactDir, .plotPath = mode.plotPath},
        options);
}

} // namespace assetgen

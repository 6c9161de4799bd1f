// shader_jobs.cpp — ships the game's own filters: every game/shaders/*.glsl of the repository is
// copied to shaders/ of the resources, so an installed or copied game reads them from beside its
// other resources and never from a source tree.
#include "core/output.h"
#include "job.h"

#include <algorithm>
#include <system_error>

namespace assetgen {

namespace {

namespace fs = std::filesystem;

std::vector<Job> makeShaderJobs(const Context& ctx) {
    const fs::path folder = ctx.sourceRoot / "game" / "shaders";
    std::vector<fs::path> sources;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".glsl") sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end()); // the job list must not depend on the folder's order

    std::vector<Job> jobs;
    for (const auto& source : sources) {
        const std::string output = "shaders/" + source.filename().string();
        const std::string bytes = readBytes(source).value_or("");
        jobs.push_back({.name = output,
                        .outputs = {output},
                        .key = "shader-1 " + hashHex(bytes),
                        .run = [source, output, bytes](const Context& c) -> JobResult {
                            if (bytes.empty())
                                return {.ok = false, .message = "cannot read " + source.string()};
                            if (!writeIfChanged(c.outputRoot / output, bytes))
                                return {.ok = false, .message = "cannot write " + output};
                            return {};
                        }});
    }
    return jobs;
}

const Registrar registrar("shaders", &makeShaderJobs);

} // namespace

} // namespace assetgen

// font_jobs.cpp — ships the title font: Carlito Bold (OFL, metric-compatible with the title
// font the design names) under that font's name, "calibri-bold".
#include "core/output.h"
#include "job.h"

namespace assetgen {

namespace {

constexpr const char* kFontSource = "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf";
constexpr const char* kFontOutput = "calibri-bold.ttf";

std::vector<Job> makeFontJobs(const Context&) {
    std::string bytes = readBytes(kFontSource).value_or("");
    return {{.name = kFontOutput,
             .outputs = {kFontOutput},
             .key = "font-1 " + hashHex(bytes),
             .run = [bytes](const Context& c) -> JobResult {
                 if (bytes.empty())
                     return {.ok = false,
                             .message = std::string(kFontSource) +
                                        " is missing: install fonts-crosextra-carlito "
                                        "(scripts/setup.sh)"};
                 if (!writeIfChanged(c.outputRoot / kFontOutput, bytes))
                     return {.ok = false, .message = std::string("cannot write ") + kFontOutput};
                 return {};
             }}};
}

const Registrar registrar("fonts", &makeFontJobs);

} // namespace

} // namespace assetgen

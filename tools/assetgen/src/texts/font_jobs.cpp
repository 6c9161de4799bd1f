// font_jobs.cpp — ships the fonts: the title font, Carlito Bold (OFL, metric-compatible with the
// title font the design names) under that font's name, "calibri-bold"; and for the scripts it
// lacks, Noto Sans CJK Bold (OFL) cut down to the characters the texts of that language show, the
// printable ASCII characters and a few price signs (what a store's price or a player's name may
// bring), by fontTools' pyftsubset.
#include "core/output.h"
#include "job.h"
#include "texts/languages.h"

#include <sys/wait.h>
#include <unistd.h>

#include <set>

namespace assetgen {

namespace {

constexpr const char* kFontSource = "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf";
constexpr const char* kFontOutput = "calibri-bold.ttf";
constexpr const char* kSubsetter = "/usr/bin/pyftsubset";
constexpr const char* kSubsetVersion = "cjk-1";
// Besides the texts: what prices and names may show beside them.
constexpr const char* kAlwaysKept = "¥￥₩€£…·×–—‘’“”、。！？：（）「」";

// Runs a program with its arguments as given (no shell); its exit status, or -1.
int runProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The characters of the UTF-8 strings, each once, in code point order (so the key is stable).
std::string characters(const std::vector<std::string>& texts) {
    std::set<std::string> chars;
    for (const auto& t : texts)
        for (size_t i = 0; i < t.size();) {
            const auto b = static_cast<unsigned char>(t[i]);
            const size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (b >= 0x20) chars.insert(t.substr(i, n));
            i += n;
        }
    std::string all;
    for (const auto& c : chars)
        all += c;
    return all;
}

std::string fileStamp(const std::filesystem::path& p) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    if (ec) return "missing";
    const auto time = std::filesystem::last_write_time(p, ec).time_since_epoch().count();
    return std::to_string(size) + "@" + std::to_string(time);
}

Job subsetJob(const Context& ctx, const texts::ScriptFont& font) {
    std::vector<std::string> shown =
        texts::shownTexts(readBytes(texts::textsFile(ctx, font.language)).value_or("{}"));
    std::string ascii;
    for (char c = 0x20; c < 0x7F; ++c)
        ascii += c;
    shown.insert(shown.end(), {ascii, kAlwaysKept, font.nativeName});
    const std::string chars = characters(shown);
    const std::string output = font.output;
    const int face = font.faceIndex;
    return {.name = output,
            .outputs = {output},
            .key = std::string(kSubsetVersion) + " " + output + " " + std::to_string(face) + " " +
                   fileStamp(texts::kCjkCollection) + " " + hashHex(chars),
            .run = [chars, output, face](const Context& c) -> JobResult {
                if (access(kSubsetter, X_OK) != 0 || access(texts::kCjkCollection, R_OK) != 0)
                    return {.ok = false,
                            .message =
                                std::string(kSubsetter) + " or " + texts::kCjkCollection +
                                " is missing: install fonttools and fonts-noto-cjk (scripts/setup.sh)"};
                const auto scratch = c.outputRoot / (output + ".subset");
                makeDirs(scratch);
                const auto textFile = scratch / "chars.txt", fontFile = scratch / output;
                if (!writeIfChanged(textFile, chars))
                    return {.ok = false, .message = "cannot write " + textFile.string()};
                const int status =
                    runProgram({kSubsetter, texts::kCjkCollection, "--font-number=" + std::to_string(face),
                                "--text-file=" + textFile.string(), "--output-file=" + fontFile.string(),
                                "--notdef-outline"});
                const auto bytes = status == 0 ? readBytes(fontFile) : std::nullopt;
                std::error_code ec;
                std::filesystem::remove_all(scratch, ec);
                if (!bytes || bytes->empty())
                    return {.ok = false,
                            .message = "pyftsubset could not cut " + output + " (status " +
                                       std::to_string(status) + ")"};
                if (!writeIfChanged(c.outputRoot / output, *bytes))
                    return {.ok = false, .message = "cannot write " + output};
                return {};
            }};
}

std::vector<Job> makeFontJobs(const Context& ctx) {
    std::string bytes = readBytes(kFontSource).value_or("");
    std::vector<Job> jobs{
        {.name = kFontOutput,
         .outputs = {kFontOutput},
         .key = "font-1 " + hashHex(bytes),
         .run = [bytes](const Context& c) -> JobResult {
             if (bytes.empty())
                 return {.ok = false,
                         .message = std::string(kFontSource) + " is missing: install fonts-crosextra-carlito "
                                                               "(scripts/setup.sh)"};
             if (!writeIfChanged(c.outputRoot / kFontOutput, bytes))
                 return {.ok = false, .message = std::string("cannot write ") + kFontOutput};
             return {};
         }}};
    for (const auto& font : texts::kScriptFonts)
        jobs.push_back(subsetJob(ctx, font));
    return jobs;
}

const Registrar registrar("fonts", &makeFontJobs);

} // namespace

} // namespace assetgen

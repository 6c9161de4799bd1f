// The inputs of one loader: fuzz/corpus/<loader>/ and tests/fixtures/malformed/<loader>/, plus the
// older malformed fixtures at the folder's top named "<loader>_*".
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fuzzregress {

struct InputFile {
    std::filesystem::path path;
    std::string bytes;
    bool malformed = false; // from tests/fixtures/malformed (else a good corpus file)
};

inline std::vector<InputFile> inputsOf(const std::string& loader) {
    namespace fs = std::filesystem;
    std::vector<InputFile> out;
    auto add = [&](const fs::path& p, bool malformed) {
        std::ifstream in(p, std::ios::binary);
        out.push_back({p, std::string(std::istreambuf_iterator<char>(in), {}), malformed});
    };
    const fs::path corpus = fs::path(KESTRELLE_SOURCE_DIR) / "fuzz" / "corpus" / loader;
    const fs::path malformed = fs::path(KESTRELLE_FIXTURES_DIR) / "malformed";
    for (const auto& [dir, bad] : {std::pair{corpus, false}, std::pair{malformed / loader, true}})
        if (fs::is_directory(dir))
            for (const auto& e : fs::directory_iterator(dir))
                if (e.is_regular_file()) add(e.path(), bad);
    for (const auto& e : fs::directory_iterator(malformed))
        if (e.is_regular_file() && e.path().filename().string().starts_with(loader + "_"))
            add(e.path(), true);
    return out;
}

} // namespace fuzzregress

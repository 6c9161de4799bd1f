// languages.h — the interface languages the content tool writes: one per
// assets/texts/interface_<code>.json, and the fonts of the scripts the title font lacks.
#pragma once

#include "job.h"

#include <string>
#include <string_view>
#include <vector>

namespace assetgen::texts {

// A script the title font (Carlito) lacks, drawn by a face of Noto Sans CJK Bold.
struct ScriptFont {
    const char* language;   // the interface language written in it
    const char* family;     // its fontconfig family, for the header lettering
    int faceIndex;          // its face in the collection
    const char* output;     // the subset shipped at the resources' top
    const char* nativeName; // how the settings name the language: its characters are always kept
};

inline constexpr const char* kCjkCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
inline constexpr ScriptFont kScriptFonts[] = {
    {"ja", "Noto Sans CJK JP", 0, "notosanscjk-jp-bold.otf", "日本語"},
    {"ko", "Noto Sans CJK KR", 1, "notosanscjk-kr-bold.otf", "한국어"},
    {"zh-Hans", "Noto Sans CJK SC", 2, "notosanscjk-sc-bold.otf", "简体中文"},
};

// The script font of a language, or null for one the title font draws.
const ScriptFont* scriptFont(std::string_view language);
// The font family the header lettering of a language uses.
std::string letteringFamily(std::string_view language);

// The language codes of assets/texts/interface_<code>.json, "en" first, the rest sorted.
std::vector<std::string> textLanguages(const Context& ctx);
std::filesystem::path textsFile(const Context& ctx, const std::string& language);

// Every text a language's file shows: its text values and its header titles.
std::vector<std::string> shownTexts(const std::string& interfaceTextsJson);

} // namespace assetgen::texts

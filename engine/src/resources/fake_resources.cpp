/*
 * Hands out texture handles from an in-memory table and computes text sizes by a fixed formula,
 * with no image decoded and no font read. Text is first cut into lines by wrapLines, whose caller
 * supplies the width function, and measureText turns the result into a width, height and line
 * count. The acquire methods share an entry between equal requests and count its references;
 * retain and release move that count. A released entry stays in the table with a count of zero, so
 * the query methods still find its handle but treat it as dead.
 */
#include "engine/resources.h"
#include "engine/utf8.h"

#include <algorithm>

namespace engine {

namespace {

// Chinese and Japanese put no spaces between words: a line may break beside any of their
// characters (Korean keeps its words whole and breaks at spaces).
bool breaksAnywhere(char32_t c) {
    // Full-width punctuation falls inside these ranges too, so the two mark tests below must veto
    // the breaks it may not have.
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}
// Closing marks, small kana and the long vowel mark never start a line; opening marks never end one.
bool startsNoLine(char32_t c) {
    static constexpr std::u32string_view marks =
        U"、。，．・：；？！ー…）」』〕］｝〉》】ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!?,.:;)";
    return marks.find(c) != std::u32string_view::npos;
}
bool endsNoLine(char32_t c) {
    static constexpr std::u32string_view marks = U"（「『〔［｛〈《【(";
    return marks.find(c) != std::u32string_view::npos;
}

// A space-free word cut where a line may break inside it.
std::vector<std::string_view> breakableParts(std::string_view word) {
    // The parts are views into word and join back to it exactly: "ab日本。" gives "ab", "日" and "本。",
    // the full stop staying with the character before it.
    std::vector<std::string_view> parts;
    size_t start = 0;
    char32_t prev = 0;
    for (const auto& [bytes, c] : utf8::chars(word)) {
        // The byte offset comes from pointer subtraction, which requires the decoded views to
        // point into word itself.
        const auto i = static_cast<size_t>(bytes.data() - word.data());
        if (i > 0 && (breaksAnywhere(prev) || breaksAnywhere(c)) && !startsNoLine(c) && !endsNoLine(prev)) {
            parts.push_back(word.substr(start, i - start));
            start = i;
        }
        prev = c;
    }
    // Runs for an empty word as well, giving one empty part; wrapLines relies on that to keep
    // repeated spaces.
    parts.push_back(word.substr(start));
    return parts;
}

} // namespace

// Returns at least one line, even for empty text, and "a\n" gives "a" and "". Without a positive
// box width only newlines split the text.
std::vector<std::string> wrapLines(const std::string& text, std::optional<float> boxWidth,
                                   const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        const std::string_view para(text.data() + start,
                                    (nl == std::string::npos ? text.size() : nl) - start);
        if (!boxWidth || *boxWidth <= 0) {
            lines.emplace_back(para);
        } else {
            // Greedy: extend the line word by word (or, in Chinese and Japanese, character by
            // character) while it fits.
            std::string line;
            size_t i = 0;
            // The bound includes para.size() so that an empty paragraph still gets one pass and a
            // trailing space yields a last, empty word.
            while (i <= para.size()) {
                size_t sp = para.find(' ', i);
                if (sp == std::string_view::npos) sp = para.size();
                const std::string_view word = para.substr(i, sp - i);
                bool first = true; // the word's first part follows a space
                for (const std::string_view part : breakableParts(word)) {
                    const char* join = first && !line.empty() ? " " : "";
                    std::string candidate = line + join + std::string(part);
                    // A part wider than the box is still placed when the line is empty, since
                    // moving it down would not help. With a box of 30 and 10 per character, "aa
                    // bb" measures 50 and becomes "aa" and "bb"; the space at the break is
                    // dropped.
                    if (!line.empty() && measure(candidate) > *boxWidth) {
                        lines.push_back(line);
                        line = std::string(part);
                    } else {
                        line = std::move(candidate);
                    }
                    first = false;
                }
                i = sp + 1;
            }
            lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

static size_t codepoints(std::string_view s) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é" counts
    // once.
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

TextMetrics FakeResources::measureText(const TextRequest& r) {
    const float glyph = r.size * 0.5f;
    auto measure = [&](std::string_view s) { return glyph * static_cast<float>(codepoints(s)); };
    const auto lines = wrapLines(r.text, r.width, measure);
    float widest = 0;
    for (const auto& l : lines)
        widest = std::max(widest, measure(l));
    // A positive box width is reported as it stands, even when the widest line is shorter or
    // sticks out.
    return {.width = r.width && *r.width > 0 ? *r.width : widest,
            .height = r.size * 1.2f * static_cast<float>(lines.size()),
            .lines = static_cast<int>(lines.size())};
}

ImageInfo FakeResources::acquireImage(const std::string& path, const TextureLoadOptions& options) {
    if (std::find(missing_.begin(), missing_.end(), path) != missing_.end()) return {};
    const auto it = sizes_.find(path);
    const auto info = [&](TextureHandle h) {
        // A path with no entry in sizes_ reports 100 by 100.
        return it == sizes_.end() ? ImageInfo{h, 100, 100}
                                  : ImageInfo{h, it->second.first, it->second.second};
    };
    // The same path with different options gets its own texture.
    for (auto& [h, e] : textures_)
        if (e.path == path && e.options == options && e.refs > 0) {
            ++e.refs;
            return info(h);
        }
    const TextureHandle h = next_++;
    textures_[h] = {.refs = 1, .path = path, .text = {}, .options = options};
    return info(h);
}

ImageInfo FakeResources::acquireImageData(const std::string& key, std::span<const uint8_t> encoded,
                                          const TextureLoadOptions& options) {
    // Beyond this emptiness check the bytes are ignored; the key acts as a path, so missing_ and
    // sizes_ apply to it as well.
    if (encoded.empty()) return {};
    return acquireImage(key, options);
}

TextInfo FakeResources::acquireText(const TextRequest& r) {
    for (auto& [h, e] : textures_)
        if (e.refs > 0 && e.request == r) {
            ++e.refs;
            return {h, measureText(r)};
        }
    const TextureHandle h = next_++;
    // The empty path marks the entry as text, which is how textOf and optionsOf tell the two kinds
    // apart.
    textures_[h] = {.refs = 1, .path = {}, .text = r.text, .request = r};
    return {h, measureText(r)};
}

void FakeResources::retain(TextureHandle t) {
    auto it = textures_.find(t);
    // A handle whose count has reached zero cannot be revived.
    if (it != textures_.end() && it->second.refs > 0) ++it->second.refs;
}

void FakeResources::release(TextureHandle t) {
    auto it = textures_.find(t);
    if (it == textures_.end() || it->second.refs <= 0) return;
    // Path and request are cleared at the last release, while the entry remains and its number is
    // not handed out again.
    if (--it->second.refs == 0) {
        it->second.path.clear();
        it->second.request.reset();
    }
}

int FakeResources::references(TextureHandle t) const {
    auto it = textures_.find(t);
    // Zero stands for both an unknown handle and a released one.
    return it == textures_.end() ? 0 : it->second.refs;
}

int FakeResources::liveTextures() const {
    return static_cast<int>(
        std::count_if(textures_.begin(), textures_.end(), [](auto& e) { return e.second.refs > 0; }));
}

std::optional<std::string> FakeResources::textOf(TextureHandle t) const {
    auto it = textures_.find(t);
    if (it == textures_.end() || it->second.refs <= 0 || !it->second.path.empty()) return std::nullopt;
    return it->second.text;
}

std::optional<TextureLoadOptions> FakeResources::optionsOf(TextureHandle t) const {
    auto it = textures_.find(t);
    if (it == textures_.end() || it->second.refs <= 0 || it->second.path.empty()) return std::nullopt;
    return it->second.options;
}

} // namespace engine

#include "engine/resources.h"

#include <algorithm>

namespace engine {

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
            // Greedy: extend the line word by word while it fits.
            std::string line;
            size_t i = 0;
            while (i <= para.size()) {
                size_t sp = para.find(' ', i);
                if (sp == std::string_view::npos) sp = para.size();
                const std::string_view word = para.substr(i, sp - i);
                std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
                if (!line.empty() && measure(candidate) > *boxWidth) {
                    lines.push_back(line);
                    line = std::string(word);
                } else {
                    line = std::move(candidate);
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
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

TextMetrics FakeResources::measureText(const TextRequest& r) {
    const float glyph = r.size * 0.5f;
    auto measure = [&](std::string_view s) { return glyph * static_cast<float>(codepoints(s)); };
    const auto lines = wrapLines(r.text, r.width, measure);
    float widest = 0;
    for (const auto& l : lines)
        widest = std::max(widest, measure(l));
    return {.width = r.width && *r.width > 0 ? *r.width : widest,
            .height = r.size * 1.2f * static_cast<float>(lines.size()),
            .lines = static_cast<int>(lines.size())};
}

ImageInfo FakeResources::acquireImage(const std::string& path, const TextureLoadOptions& options) {
    if (std::find(missing_.begin(), missing_.end(), path) != missing_.end()) return {};
    const auto it = sizes_.find(path);
    const auto info = [&](TextureHandle h) {
        return it == sizes_.end() ? ImageInfo{h, 100, 100}
                                  : ImageInfo{h, it->second.first, it->second.second};
    };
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
    textures_[h] = {.refs = 1, .path = {}, .text = r.text, .request = r};
    return {h, measureText(r)};
}

void FakeResources::retain(TextureHandle t) {
    auto it = textures_.find(t);
    if (it != textures_.end() && it->second.refs > 0) ++it->second.refs;
}

void FakeResources::release(TextureHandle t) {
    auto it = textures_.find(t);
    if (it == textures_.end() || it->second.refs <= 0) return;
    if (--it->second.refs == 0) {
        it->second.path.clear();
        it->second.request.reset();
    }
}

int FakeResources::references(TextureHandle t) const {
    auto it = textures_.find(t);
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

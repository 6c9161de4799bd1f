// resources.h — images and texts as display objects see them: handles and sizes, no GL.
//
// The renderer implements this interface (textures decoded with SDL2_image, texts rasterised with
// SDL2_ttf); FakeResources answers with fixed metrics and no GL, for tests of the display tree.
//
// Notes: every acquire that returns a texture counts one reference; release it once when done
// (TextureRef does that for you). Images are cached by path (or memory key) and load options:
// acquiring the same path twice gives the same handle. Texts are cached by what they show: equal requests
// share one texture (an outline's copies and its main text, the same label on several buttons), freed with
// its last reference. Handles stay valid when the GL context is lost and rebuilt. Sizes are canvas units; the
// pixel size is the canvas size times the content scale of the suffix file that was chosen.
#pragma once

#include "engine/draw_list.h"

#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ImageInfo {
    TextureHandle texture = kNoTexture; // kNoTexture when the file is missing or unreadable
    float width = 0, height = 0;        // canvas units
    bool ok() const { return texture != kNoTexture; }
};

// How a texture's texels are sampled between and across pixels.
enum class TextureFilter : uint8_t { Linear, Nearest };

// How an image file becomes a texture. Part of the cache key: one file loaded with two sets of
// options is two textures.
struct TextureLoadOptions {
    bool premultiplied = false; // the file's colours are already multiplied by alpha: uploaded as they are
    TextureFilter filter = TextureFilter::Linear;
    bool mipmaps = false; // smaller levels for drawing well below the file's size (where the GL allows)
    // The most pixels the image is ever drawn across (0: no limit): a larger JPEG is decoded at the
    // smallest of libjpeg's scales (n/8) that still covers both, for a texture of a fraction of the
    // memory. Sizes in canvas units stay those of the file.
    int coverWidth = 0, coverHeight = 0;

    auto operator<=>(const TextureLoadOptions&) const = default;
};

enum class TextAlign : uint8_t { Left, Center, Right };

struct TextRequest {
    std::string font;                  // font file, resolved like image paths (absolute paths as they stand)
    float size = 24;                   // canvas units (the font's point size on the design canvas)
    std::string text;                  // UTF-8; "\n" breaks a line
    std::optional<float> width;        // box width in canvas units: wrap at word boundaries within it
    TextAlign align = TextAlign::Left; // of each line within the box (or the widest line)
    // Fonts for the characters `font` lacks, in order (e.g. a Japanese font after a Latin one).
    std::vector<std::string> fallbackFonts;

    auto operator<=>(const TextRequest&) const = default; // the text cache's key
};

struct TextMetrics {
    float width = 0, height = 0; // canvas units; with a box, width is the box width
    int lines = 0;
};

struct TextInfo {
    TextureHandle texture = kNoTexture; // white glyphs on transparent; tint with the vertex colour
    TextMetrics metrics;
    bool ok() const { return texture != kNoTexture; }
};

class Resources {
public:
    virtual ~Resources() = default;

    // `path` is relative to the resource root (or absolute). With a content scale of 2 or more,
    // "name@2x.png" / "name@4x.png" is used in place of "name.png" when it exists.
    virtual ImageInfo acquireImage(const std::string& path, const TextureLoadOptions& options) = 0;
    ImageInfo acquireImage(const std::string& path) { return acquireImage(path, TextureLoadOptions{}); }
    // An image file held in memory (PNG, TIFF, ...), cached under `key` like a path.
    virtual ImageInfo acquireImageData(const std::string& key, std::span<const uint8_t> encoded,
                                       const TextureLoadOptions& options) = 0;
    // Lays out and rasterises a text, or counts one more reference to an equal text's texture.
    virtual TextInfo acquireText(const TextRequest& request) = 0;
    // Lays out without rasterising.
    virtual TextMetrics measureText(const TextRequest& request) = 0;

    virtual void retain(TextureHandle texture) = 0;
    // Drops one reference; the texture is freed with its last one. kNoTexture is ignored.
    virtual void release(TextureHandle texture) = 0;

    virtual float contentScale() const = 0; // device pixels per canvas unit
};

// One counted reference to a texture; releases it when destroyed. The Resources object must
// outlive every TextureRef (the app owns both and clears the display tree first).
class TextureRef {
public:
    TextureRef() = default;
    // Adopts a reference that an acquire call already counted.
    TextureRef(Resources* owner, TextureHandle texture) : owner_(owner), texture_(texture) {}
    TextureRef(const TextureRef& o) : owner_(o.owner_), texture_(o.texture_) {
        if (owner_ && texture_) owner_->retain(texture_);
    }
    TextureRef(TextureRef&& o) noexcept : owner_(o.owner_), texture_(o.texture_) { o.texture_ = kNoTexture; }
    TextureRef& operator=(TextureRef o) noexcept {
        std::swap(owner_, o.owner_);
        std::swap(texture_, o.texture_);
        return *this;
    }
    ~TextureRef() { reset(); }

    void reset() {
        if (owner_ && texture_) owner_->release(texture_);
        texture_ = kNoTexture;
    }
    TextureHandle get() const { return texture_; }
    explicit operator bool() const { return texture_ != kNoTexture; }

private:
    Resources* owner_ = nullptr;
    TextureHandle texture_ = kNoTexture;
};

// No GL and no files: images have the size set with setImage (or 100 × 100 unless marked
// missing); a glyph is size × 0.5 wide and a line size × 1.2 high; wrapping breaks at spaces.
// Counts references so tests can check that nothing leaks.
class FakeResources final : public Resources {
public:
    void setImage(const std::string& path, float width, float height) { sizes_[path] = {width, height}; }
    void setMissing(const std::string& path) { missing_.push_back(path); }
    void setContentScale(float s) { scale_ = s; }

    using Resources::acquireImage;
    ImageInfo acquireImage(const std::string& path, const TextureLoadOptions& options) override;
    // Sized like a path (setImage); the bytes are not read.
    ImageInfo acquireImageData(const std::string& key, std::span<const uint8_t> encoded,
                               const TextureLoadOptions& options) override;
    TextInfo acquireText(const TextRequest& request) override;
    TextMetrics measureText(const TextRequest& request) override;
    void retain(TextureHandle texture) override;
    void release(TextureHandle texture) override;
    float contentScale() const override { return scale_; }

    int references(TextureHandle texture) const; // 0 once freed
    int liveTextures() const;                    // textures with at least one reference
    // The text a text texture was made from, so tests can check what was drawn.
    std::optional<std::string> textOf(TextureHandle texture) const;
    // How an image texture was asked to load.
    std::optional<TextureLoadOptions> optionsOf(TextureHandle texture) const;

private:
    struct Entry {
        int refs = 0;
        std::string path; // images: the path; texts: empty
        std::string text;
        TextureLoadOptions options;
        std::optional<TextRequest> request; // texts: shared by equal requests
    };
    std::map<std::string, std::pair<float, float>> sizes_;
    std::vector<std::string> missing_;
    std::map<TextureHandle, Entry> textures_;
    TextureHandle next_ = 1;
    float scale_ = 1;
};

// Line breaking shared by the fake and the real text layout: splits `text` at "\n" and, with a box,
// at the last space that keeps a line within `boxWidth` (a word longer than the box stands alone on
// its line). `measure` gives the width of a UTF-8 run.
std::vector<std::string> wrapLines(const std::string& text, std::optional<float> boxWidth,
                                   const std::function<float(std::string_view)>& measure);

} // namespace engine

// The renderer's resources: images by path with suffix choice, texts rasterised with SDL2_ttf,
// reference counts, and the built-in effect table.
#include "render/font_runs.h"
#include "render/renderer_impl.h"
#include "render/shaders.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace engine {

// Turns image files, image bytes in memory and text requests into reference-counted GL textures,
// and fills the table of built-in effects. An acquire call looks for its key in byPath or byText
// and adds a reference on a hit; otherwise it decodes or rasterises, uploads, and enters a new
// handle in textures and in that lookup map. release takes both entries out when the count runs
// out. An entry keeps what it was made from, so uploadFromSource can make its pixels again.
// Without GL, sizes and counts still work and texture names stay 0. Text needs a successful
// initText first.
std::string Renderer::Impl::resolve(const std::string& path) const {
    // With the root "res", "a.png" becomes "res/a.png"; empty and absolute paths pass unchanged.
    if (path.empty() || path[0] == '/' || config.resourceRoot.empty()) return path;
    return config.resourceRoot + "/" + path;
}

// Only records sources and defaults: the GL program stays 0 here, and programFor passes over an
// entry until it has one. Default names must match the uniforms in the shader source, since
// applyParams looks them up by uniform name.
void Renderer::Impl::addBuiltInEffects() {
    auto add = [&](const char* name, const char* src, FillEffect defaults) {
        Program p;
        p.name = name;
        p.source = src;
        p.builtIn = true;
        p.defaults = std::move(defaults);
        programs[name] = std::move(p);
    };
    // The empty name is the plain effect, which programFor uses for a null effect and as its
    // fallback.
    add("", shaders::kPlain, {});
    add("greyscale", shaders::kGreyscale, {});
    FillEffect pix;
    pix.set("size", 4);
    add("pixelate", shaders::kPixelate, pix);
    FillEffect sun;
    sun.set("posX", 0.5f);
    sun.set("posY", 0.5f);
    sun.set("aspectRatio", 1);
    sun.set("seed", 0);
    add("sunrays", shaders::kSunrays, sun);
    FillEffect circle;
    circle.set("radius", 0.5f);
    circle.set("feather", 0.01f);
    add("circleMask", shaders::kCircleMask, circle);
}

// Null means that not even the plain program is built, so callers must check before drawing.
Renderer::Impl::Program* Renderer::Impl::programFor(const FillEffect* effect) {
    auto it = programs.find(effect ? effect->name : std::string());
    if (it == programs.end() || !it->second.program) it = programs.find(""); // unknown: draw plainly
    return it == programs.end() || !it->second.program ? nullptr : &it->second;
}

// The program must be the one in use, because glUniform calls write to the current program. A
// value comes from the effect, then from the program's defaults, then is zero.
void Renderer::Impl::applyParams(Program& p, const FillEffect* effect) {
    for (auto& u : p.uniforms) {
        const EffectParam* v = effect ? effect->find(u.name) : nullptr;
        if (!v) v = p.defaults.find(u.name);
        std::array<float, 4> d{0, 0, 0, 0};
        if (v) d = v->value;
        // Compares with what the program already holds, so repeated draws with equal values make
        // no GL call. A freshly built uniform must have `set` false, or this could skip its first
        // upload.
        if (u.set && d == u.last) continue;
        u.last = d;
        u.set = true;
        switch (u.components) {
        case 2:
            glUniform2fv(u.location, 1, d.data());
            break;
        case 3:
            glUniform3fv(u.location, 1, d.data());
            break;
        case 4:
            glUniform4fv(u.location, 1, d.data());
            break;
        default:
            glUniform1f(u.location, d[0]);
            break;
        }
    }
}

namespace {
bool powerOfTwo(int v) {
    // A power of two has a single bit set: 64 & 63 is 0, while 96 & 95 is 64.
    return v > 0 && (v & (v - 1)) == 0;
}
} // namespace

// Leaves the new texture bound. With null pixels it only reserves storage, whose contents are
// undefined until rows are written.
GLuint Renderer::Impl::uploadTexture(const uint8_t* px, int w, int h, const TextureLoadOptions& options) {
    GLuint t = 0;
    glGenTextures(1, &t);
    bindTexture(t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool nearest = options.filter == TextureFilter::Nearest;
    const GLint mag = nearest ? GL_NEAREST : GL_LINEAR;
    // A mipmap filter on a texture without its smaller levels makes it incomplete, and it would
    // sample as black. So this test has to agree with the ones that decide on glGenerateMipmap,
    // here and in TextureSink::finish.
    const GLint min = !mipmapsFit(options, w, h) ? mag
                      : nearest                  ? GL_NEAREST_MIPMAP_NEAREST
                                                 : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    // GLES2 samples textures whose sides are not powers of two only with edge clamping, and text
    // and image sizes are arbitrary.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // Without pixels there is nothing to shrink yet; TextureSink::finish builds the levels once
    // the rows are in.
    if (px && mipmapsFit(options, w, h)) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

bool Renderer::Impl::mipmapsFit(const TextureLoadOptions& options, int w, int h) const {
    // GLES2 allows mipmaps of other sizes only with an extension.
    return options.mipmaps && ((powerOfTwo(w) && powerOfTwo(h)) || npotMipmaps);
}

// Decoded rows straight into a new texture, band by band: the GL keeps the only whole copy.
struct Renderer::Impl::TextureSink final : render::ImageSink {
    // The decoder calls size before rows; loadImage then calls finish on success or drop on
    // failure. There is no destructor to free the texture, so one of these paths must settle who
    // owns it.
    TextureSink(Impl& m, const TextureLoadOptions& options) : m_(m), options_(options) {}
    bool size(int width, int height) override {
        width_ = width;
        height_ = height;
        // Without GL the texture stays 0 and rows are ignored, yet decoding still runs and yields
        // the image's facts.
        if (m_.hasGL) texture = m_.uploadTexture(nullptr, width, height, options_);
        return true;
    }
    void rows(int first, int count, const uint8_t* rgba) override {
        if (!texture) return;
        // Binds again for each band, so the upload does not depend on what was bound between two
        // bands.
        m_.bindTexture(texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, width_, count, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    // After the last band: the smaller levels, when asked for.
    void finish() {
        if (!texture || !m_.mipmapsFit(options_, width_, height_)) return;
        m_.bindTexture(texture);
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    void drop() {
        if (!texture) return;
        // GL unbinds a deleted texture and may hand its name out again. A stale cached name would
        // make a later texture with that name look already bound.
        if (m_.gl.texture == texture) m_.gl.texture = 0;
        glDeleteTextures(1, &texture);
        texture = 0;
    }
    GLuint texture = 0;

private:
    Impl& m_;
    TextureLoadOptions options_;
    int width_ = 0, height_ = 0;
};

// On success the caller takes over the GL texture in Loaded; on failure the partly filled one is
// deleted here.
std::optional<Renderer::Impl::Loaded> Renderer::Impl::loadImage(std::span<const uint8_t> bytes,
                                                                const TextureLoadOptions& options,
                                                                const std::string& what) {
    TextureSink sink(*this, options);
    std::string error;
    const auto facts =
        render::decodeImageData(bytes, !options.premultiplied, sink, error,
                                {.coverWidth = options.coverWidth, .coverHeight = options.coverHeight});
    if (!facts) {
        sink.drop();
        std::fprintf(stderr, "WARNING: cannot decode %s: %s\n", what.c_str(), error.c_str());
        return std::nullopt;
    }
    sink.finish();
    return Loaded{sink.texture, *facts};
}

std::optional<Renderer::Impl::Loaded> Renderer::Impl::loadImage(const std::string& file,
                                                                const TextureLoadOptions& options) {
    std::string error;
    const auto bytes = render::readFile(file, error);
    if (!bytes) {
        std::fprintf(stderr, "WARNING: cannot read \"%s\": %s\n", file.c_str(), error.c_str());
        return std::nullopt;
    }
    return loadImage({bytes->data(), bytes->size()}, options, "\"" + file + "\"");
}

// Takes over the GL texture and starts with one reference, the caller's. The caller must then set
// `path` or `encoded`, which uploadFromSource needs to load the image again.
ImageInfo Renderer::Impl::addImage(const std::string& key, const Loaded& image, float fileScale,
                                   const TextureLoadOptions& options) {
    const TextureHandle handle = nextHandle++;
    Texture t;
    t.gl = image.gl;
    t.pw = image.facts.width;
    t.ph = image.facts.height;
    // Canvas size follows the file's pixels over its density: a 400-pixel-wide @2x file is 200
    // units wide.
    t.width = static_cast<float>(image.facts.fileWidth) / fileScale; // as the file, however it was decoded
    t.height = static_cast<float>(image.facts.fileHeight) / fileScale;
    t.refs = 1;
    // release rebuilds the byPath key from `requested` and `options`, so neither may change while
    // the entry lives.
    t.requested = key;
    t.options = options;
    t.opaque = image.facts.opaque;
    t.transparent = image.facts.transparent;
    const ImageInfo info{handle, t.width, t.height};
    textures[handle] = std::move(t);
    byPath[{key, options}] = handle;
    return info;
}

// Replaces `gl` without deleting the old name, so the caller must have disposed of it. Canvas
// width and height are left alone, which keeps the layout steady whatever the new pixel size is.
void Renderer::Impl::uploadFromSource(Texture& t) {
    if (!hasGL || t.refs <= 0) return;
    if (t.text) {
        int w = 0, h = 0;
        TextMetrics m;
        // Uses the scale stored with the text, not the current one, so the pixels still match the
        // entry's key and canvas size.
        const render::PixelBuffer px = rasteriseText(*t.text, t.textScale, w, h, m);
        if (!px.empty()) {
            t.gl = uploadTexture(px.data(), w, h, t.options);
            t.pw = w;
            t.ph = h;
            return;
        }
    } else if (const auto img = t.encoded ? loadImage(*t.encoded, t.options, "an image in memory")
                                          : loadImage(t.path, t.options)) {
        t.gl = img->gl;
        t.pw = img->facts.width;
        t.ph = img->facts.height;
        t.opaque = img->facts.opaque;
        t.transparent = img->facts.transparent;
        return;
    }
    // The source went away since: keep the handle, draw nothing.
    const uint8_t clear[4] = {0, 0, 0, 0};
    // One clear texel stands in for the picture, and the transparent flag says that drawing it
    // changes nothing.
    t.gl = uploadTexture(clear, 1, 1);
    t.opaque = false;
    t.transparent = true;
}

// Each successful call adds a reference that needs its own release. A failure is not remembered,
// so the next call tries to load again.
ImageInfo Renderer::acquireImage(const std::string& path, const TextureLoadOptions& options) {
    auto& m = *impl_;
    // The key holds the path as asked for, not the file chosen or the scale. A hit therefore
    // returns the variant picked at the first load, even if the scale has changed since.
    const Impl::ImageKey key{path, options};
    if (auto it = m.byPath.find(key); it != m.byPath.end()) {
        auto& t = m.textures[it->second];
        ++t.refs;
        return {it->second, t.width, t.height};
    }
    // With a dense screen, the sharper file of the same name when there is one.
    const std::string file = m.resolve(path);
    const float scale = m.contentScale();
    std::string chosen = file;
    float fileScale = 1;
    const auto dot = file.find_last_of('.');
    const auto slash = file.find_last_of('/');
    // The dot must come after the last slash, or the suffix would land in a folder name, as with
    // "v1.2/icon".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        for (auto [suffix, s] : {std::pair{"@4x", 4.0f}, std::pair{"@2x", 2.0f}}) {
            // A variant is taken from three quarters of its density: @4x from scale 3, @2x from
            // 1.5. The sharper one is tried first, so scale 3 without a @4x file falls to @2x,
            // then to the plain file.
            if (scale < s * 0.75f) continue;
            const std::string candidate = file.substr(0, dot) + suffix + file.substr(dot);
            std::error_code ec;
            if (std::filesystem::exists(candidate, ec) || (m.remote && m.remote->facts(candidate))) {
                chosen = candidate;
                fileScale = s;
                break;
            }
        }
    }
    std::optional<Impl::Loaded> img;
    std::error_code ec;
    // The remote listing is asked only when the chosen file is not on disk, so a local copy wins.
    const auto listed =
        m.remote && !std::filesystem::exists(chosen, ec) ? m.remote->facts(chosen) : std::nullopt;
    // Without a listed size the canvas size would be unknown, so such a file goes to the ordinary
    // load instead.
    if (listed && listed->width > 0 && listed->height > 0) {
        // Not here yet: its listed size, transparent until the file arrives.
        const uint8_t clear[4] = {0, 0, 0, 0};
        // The texture is 1 by 1 pixel, but the file size comes from the listing, so the image has
        // its final canvas size from the start.
        img = Impl::Loaded{m.hasGL ? m.uploadTexture(clear, 1, 1) : 0,
                           {.width = 1,
                            .height = 1,
                            .fileWidth = listed->width,
                            .fileHeight = listed->height,
                            .opaque = false,
                            .transparent = true}};
        // The arriving file is matched by path, so an image released in the meantime is simply not
        // found. `chosen` is captured by copy because the callback can outlive this call.
        m.remote->fetch(chosen, FetchPriority::Screen, [this, chosen] { reloadImageFile(chosen); });
    } else {
        img = m.loadImage(chosen, options);
    }
    if (!img) {
        std::fprintf(stderr, "WARNING: cannot load image \"%s\"\n", path.c_str());
        return {};
    }
    const ImageInfo info = m.addImage(path, *img, fileScale, options);
    // addImage knows only the requested key; the file actually chosen is what uploadFromSource
    // reads and reloadImageFile compares.
    m.textures[info.texture].path = chosen;
    return info;
}

// On a hit the bytes are not looked at, so new content needs a new key. Keys share byPath with
// file paths: a key equal to a loaded path with the same options returns that image.
ImageInfo Renderer::acquireImageData(const std::string& key, std::span<const uint8_t> encoded,
                                     const TextureLoadOptions& options) {
    auto& m = *impl_;
    if (auto it = m.byPath.find({key, options}); it != m.byPath.end()) {
        auto& t = m.textures[it->second];
        ++t.refs;
        return {it->second, t.width, t.height};
    }
    const auto img = m.loadImage(encoded, options, "the image of \"" + key + "\"");
    if (!img) return {};
    // Bytes in memory have no density suffix, so one file pixel is one canvas unit.
    const ImageInfo info = m.addImage(key, *img, 1, options);
    // Kept to decode again after a context loss.
    m.textures[info.texture].encoded =
        std::make_shared<const std::vector<uint8_t>>(encoded.begin(), encoded.end());
    return info;
}

void Renderer::setRemoteFiles(RemoteFiles* files) {
    impl_->remote = files;
}

// Goes through every texture because one file can be held several times with different options.
// True means an entry uses the file, even if it could not be decoded and became transparent.
bool Renderer::reloadImageFile(const std::string& file) {
    bool any = false;
    for (auto& [handle, t] : impl_->textures) {
        if (t.text || t.encoded || t.path != file) continue;
        if (impl_->hasGL && t.gl) glDeleteTextures(1, &t.gl);
        t.gl = 0;
        impl_->uploadFromSource(t);
        any = true;
    }
    return any;
}

void Renderer::retain(TextureHandle h) {
    auto it = impl_->textures.find(h);
    if (it != impl_->textures.end()) ++it->second.refs;
}

// An unknown handle is ignored. The last reference frees the GL texture and removes both the entry
// and its lookup key.
void Renderer::release(TextureHandle h) {
    auto& m = *impl_;
    auto it = m.textures.find(h);
    if (it == m.textures.end() || --it->second.refs > 0) return;
    Impl::Texture& t = it->second;
    // Counts four bytes a texel for the full-size level only; takeTrimRequest compares the sum
    // with its threshold.
    m.freedBytes += static_cast<size_t>(t.pw) * static_cast<size_t>(t.ph) * 4;
    if (m.hasGL && t.gl) {
        if (m.gl.texture == t.gl) m.gl.texture = 0;
        glDeleteTextures(1, &t.gl);
    }
    // The key is built from fields of the entry, so the lookup goes first and the entry last; `t`
    // dangles after that.
    if (t.text)
        m.byText.erase({*t.text, t.textScale});
    else
        m.byPath.erase({t.requested, t.options});
    m.textures.erase(it);
}

int Renderer::liveTextures() const {
    return static_cast<int>(impl_->textures.size());
}

int Renderer::references(TextureHandle h) const {
    auto t = impl_->findTexture(h);
    return t ? t->refs : 0;
}

std::optional<Renderer::TextureSource> Renderer::textureSource(TextureHandle h) const {
    const auto* t = impl_->findTexture(h);
    if (!t) return std::nullopt;
    // Names only the request's first font, or the default when it has none; fallback fonts are not
    // reported. For an image from memory `file` is empty, as its path was never set.
    const std::string font =
        t->text ? (t->text->font.empty() ? impl_->config.defaultFont : t->text->font) : "";
    return TextureSource{.file = t->text ? impl_->resolve(font) : t->path,
                         .text = t->text,
                         .textScale = t->textScale,
                         .pixelWidth = t->pw,
                         .pixelHeight = t->ph,
                         .opaque = t->opaque,
                         .transparent = t->transparent};
}

bool Renderer::takeTrimRequest() {
    // 4 << 20 is 4194304 bytes, the size of one 1024 by 1024 texture.
    constexpr size_t kTrimAfter = 4 << 20; // bytes freed: about one picture
    if (impl_->freedBytes < kTrimAfter) return false;
    // Starts the count again from zero, so one crossing of the threshold gives one request.
    impl_->freedBytes = 0;
    return true;
}

size_t Renderer::textureBytes() const {
    size_t n = 0;
    for (const auto& [h, t] : impl_->textures)
        n += static_cast<size_t>(t.pw) * static_cast<size_t>(t.ph) * 4;
    return n;
}

// ---- text ----

void Renderer::Impl::initText() {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        lastError = std::string("text: ") + TTF_GetError();
        return;
    }
    textReady = true;
}

// Also forgets the fonts that failed to open, so they are tried again. The closed pointers must
// not be used afterwards, and this has to run before SDL_ttf shuts down.
void Renderer::Impl::closeFonts() {
    for (auto& [k, f] : fonts)
        if (f) TTF_CloseFont(f);
    fonts.clear();
}

// The font belongs to the `fonts` map, so callers must not close it. Each pixel size is a separate
// entry, at least 1.
TTF_Font* Renderer::Impl::font(const std::string& requested, int pixels) {
    if (!textReady) return nullptr;
    const std::string& path = requested.empty() ? config.defaultFont : requested;
    const auto key = std::make_pair(path, std::max(1, pixels));
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(resolve(path).c_str(), key.second);
    if (!f) std::fprintf(stderr, "WARNING: cannot open font \"%s\": %s\n", path.c_str(), TTF_GetError());
    fonts[key] = f; // a missing font is remembered, so it is reported once
    return f;
}

// Order is preference, with the requested font first. Comparing pointers is enough to drop
// repeats, because font returns the same pointer for the same path and size.
std::vector<TTF_Font*> Renderer::Impl::fontChain(const TextRequest& r, int pixels) {
    std::vector<TTF_Font*> chain;
    if (TTF_Font* f = font(r.font, pixels)) chain.push_back(f);
    for (const auto& fallback : r.fallbackFonts)
        if (TTF_Font* f = font(fallback, pixels);
            f && std::find(chain.begin(), chain.end(), f) == chain.end())
            chain.push_back(f);
    return chain;
}

namespace {
struct Layout {
    std::vector<std::string> lines;
    std::vector<int> widths; // pixels
    int lineSkip = 0, ascent = 0;
    int boxPixels = 0;
};

// Works in device pixels: a width of 100 units at scale 2 wraps at 200 pixels. Without a positive
// width there is no box, and the widest line sets boxPixels.
Layout layoutText(const std::vector<TTF_Font*>& chain, const TextRequest& r, float scale) {
    Layout l;
    auto px = [&](std::string_view s) { return static_cast<float>(render::lineWidth(chain, s)); };
    std::optional<float> box;
    if (r.width && *r.width > 0) box = *r.width * scale;
    l.lines = wrapLines(r.text, box, px);
    int widest = 0;
    for (const auto& line : l.lines) {
        l.widths.push_back(static_cast<int>(px(line)));
        widest = std::max(widest, l.widths.back());
    }
    l.lineSkip = render::lineSkip(chain, r.text);
    // Rounded up so a fractional box keeps its last partial pixel: 151.5 becomes 152.
    l.boxPixels = box ? static_cast<int>(std::ceil(*box)) : widest;
    return l;
}
// A text wrapped in a box is as wide as the box: its whole pixels, turned back into canvas units,
// would make it a shade wider on a scaled screen, and a text shrunk to its box would never fit.
float boxWidth(const TextRequest& r, const Layout& l, float scale) {
    // For 101 units at scale 1.5 the box is 152 whole pixels; dividing back would give 101.33
    // instead of 101.
    if (r.width && *r.width > 0) return *r.width;
    return static_cast<float>(l.boxPixels) / scale;
}
} // namespace

// Uses the same font size, layout and width rule as rasteriseText, so the result agrees with what
// acquireText reports, without making a texture.
TextMetrics Renderer::measureText(const TextRequest& r) {
    auto& m = *impl_;
    // The lower bound keeps the later divisions by the scale away from zero.
    const float scale = std::max(0.01f, m.contentScale());
    const auto chain = m.fontChain(r, static_cast<int>(std::lround(r.size * scale)));
    if (chain.empty()) return {};
    const Layout l = layoutText(chain, r, scale);
    return {.width = boxWidth(r, l, scale),
            .height = static_cast<float>(l.lineSkip * static_cast<int>(l.lines.size())) / scale,
            .lines = static_cast<int>(l.lines.size())};
}

// An empty buffer means failure: no font opened or the pixels could not be allocated. With no
// font, w, h and metrics are left untouched.
render::PixelBuffer Renderer::Impl::rasteriseText(const TextRequest& r, float scale, int& w, int& h,
                                                  TextMetrics& metrics) {
    const auto chain = fontChain(r, static_cast<int>(std::lround(r.size * scale)));
    if (chain.empty()) return {};
    const Layout l = layoutText(chain, r, scale);
    w = std::max(1, l.boxPixels);
    // The texture is at least one pixel each way, while the metrics below keep the unclamped
    // height.
    h = std::max(1, l.lineSkip * static_cast<int>(l.lines.size()));
    metrics = {boxWidth(r, l, scale),
               static_cast<float>(l.lineSkip * static_cast<int>(l.lines.size())) / scale,
               static_cast<int>(l.lines.size())};
    render::PixelBuffer px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, render::PixelBuffer::Zeroed);
    if (px.empty()) return {};
    for (size_t i = 0; i < l.lines.size(); ++i) {
        // An empty line draws nothing but still takes its height, because y0 comes from the line's
        // index.
        if (l.lines[i].empty()) continue;
        // 32-bit pixels with the coverage in their alpha, each run in the first font that has it.
        SDL_Surface* s = render::renderLine(chain, l.lines[i]);
        if (!s) continue;
        // The loop reads whole 32-bit pixels without locking; a surface that does not allow this
        // leaves its line blank.
        if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) {
            SDL_FreeSurface(s);
            continue;
        }
        const Uint32 amask = s->format->Amask;
        const int ashift = s->format->Ashift;
        int x0 = 0;
        // A 150-pixel line in a 200-pixel box starts at 25 when centred and at 50 when
        // right-aligned. A line wider than the box gives a negative start, and the tx check cuts
        // off what lies outside.
        if (r.align == TextAlign::Center) x0 = (w - l.widths[i]) / 2;
        if (r.align == TextAlign::Right) x0 = w - l.widths[i];
        const int y0 = static_cast<int>(i) * l.lineSkip;
        for (int y = 0; y < s->h && y0 + y < h; ++y) {
            const auto* row =
                reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                const int tx = x0 + x;
                if (tx < 0 || tx >= w) continue;
                uint8_t* o =
                    px.data() +
                    (static_cast<size_t>(y0 + y) * static_cast<size_t>(w) + static_cast<size_t>(tx)) * 4;
                // A line's surface can be taller than lineSkip and reach into the next line's
                // rows. Keeping the larger coverage stops empty pixels of one line from erasing
                // glyphs of another.
                const auto a = std::max(o[3], static_cast<uint8_t>((row[x] & amask) >> ashift));
                // Coverage 128 is stored as 128 in all four bytes. White lets the vertex colour
                // tint the text at draw time, so the colour needs no texture of its own.
                o[0] = o[1] = o[2] = o[3] = a; // white, premultiplied
            }
        }
        SDL_FreeSurface(s);
    }
    return px;
}

TextInfo Renderer::acquireText(const TextRequest& r) {
    auto& m = *impl_;
    const float scale = std::max(0.01f, m.contentScale());
    // The scale is part of the key, so after a scale change the same request gets a new texture,
    // while the old one lives until it is released.
    const Impl::TextKey key{r, scale};
    if (auto it = m.byText.find(key); it != m.byText.end()) {
        auto& t = m.textures[it->second];
        ++t.refs;
        return {it->second, {t.width, t.height, t.lines}};
    }
    int w = 0, h = 0;
    TextMetrics metrics;
    const auto px = m.rasteriseText(r, scale, w, h, metrics);
    if (px.empty()) return {};
    const TextureHandle handle = m.nextHandle++;
    Impl::Texture t;
    t.pw = w;
    t.ph = h;
    t.width = metrics.width;
    t.height = metrics.height;
    t.refs = 1;
    t.lines = metrics.lines;
    t.text = r;
    // Must be the same clamped scale as in the key, or release would not find the byText entry.
    t.textScale = scale;
    // Without GL the entry is still made, with its metrics and a texture name of 0.
    if (m.hasGL) t.gl = m.uploadTexture(px.data(), w, h);
    m.textures[handle] = std::move(t);
    m.byText[key] = handle;
    return {handle, metrics};
}

} // namespace engine

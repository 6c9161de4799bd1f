// The renderer's resources: images by path with suffix choice, texts rasterised with SDL2_ttf,
// reference counts, and the built-in effect table.
#include "render/font_runs.h"
#include "render/renderer_impl.h"
#include "render/shaders.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {

std::string Renderer::Impl::resolve(const std::string& path) const {
    if (path.empty() || path[0] == '/' || config.resourceRoot.empty()) return path;
    return config.resourceRoot + "/" + path;
}

void Renderer::Impl::addBuiltInEffects() {
    auto add = [&](const char* name, const char* src, FillEffect defaults) {
        Program p;
        p.name = name;
        p.source = src;
        p.builtIn = true;
        p.defaults = std::move(defaults);
        programs[name] = std::move(p);
    };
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

Renderer::Impl::Program* Renderer::Impl::programFor(const FillEffect* effect) {
    auto it = programs.find(effect ? effect->name : std::string());
    if (it == programs.end() || !it->second.program) it = programs.find(""); // unknown: draw plainly
    return it == programs.end() || !it->second.program ? nullptr : &it->second;
}

void Renderer::Impl::applyParams(const Program& p, const FillEffect* effect) {
    for (const auto& u : p.uniforms) {
        const EffectParam* v = effect ? effect->find(u.name) : nullptr;
        if (!v) v = p.defaults.find(u.name);
        const float zero[4] = {0, 0, 0, 0};
        const float* d = v ? v->value.data() : zero;
        switch (u.components) {
        case 2:
            glUniform2fv(u.location, 1, d);
            break;
        case 3:
            glUniform3fv(u.location, 1, d);
            break;
        case 4:
            glUniform4fv(u.location, 1, d);
            break;
        default:
            glUniform1f(u.location, d[0]);
            break;
        }
    }
}

namespace {

bool isPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

// GLES2 mipmaps other than power-of-two sizes need an extension; without it the texture would
// sample black.
bool mipmapsFit(int w, int h) {
    if (isPowerOfTwo(w) && isPowerOfTwo(h)) return true;
    const auto* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return ext && std::strstr(ext, "GL_OES_texture_npot");
}

// Straight or premultiplied RGBA of a decoded surface; the surface is freed.
std::vector<uint8_t> surfacePixels(SDL_Surface* raw, int& w, int& h, bool premultiplied) {
    if (!raw) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0); // RGBA in memory
    SDL_FreeSurface(raw);
    if (!s) return {};
    w = s->w;
    h = s->h;
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        uint8_t* out = px.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        if (premultiplied) {
            std::memcpy(out, row, static_cast<size_t>(w) * 4);
            continue;
        }
        for (int x = 0; x < w * 4; x += 4) {
            const unsigned a = row[x + 3];
            out[x] = static_cast<uint8_t>((row[x] * a + 127) / 255);
            out[x + 1] = static_cast<uint8_t>((row[x + 1] * a + 127) / 255);
            out[x + 2] = static_cast<uint8_t>((row[x + 2] * a + 127) / 255);
            out[x + 3] = static_cast<uint8_t>(a);
        }
    }
    SDL_FreeSurface(s);
    return px;
}

} // namespace

GLuint Renderer::Impl::uploadTexture(const uint8_t* px, int w, int h, const TextureLoadOptions& options) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool nearest = options.filter == TextureFilter::Nearest;
    const bool mipmaps = options.mipmaps && mipmapsFit(w, h);
    const GLint minFilter = !mipmaps ? (nearest ? GL_NEAREST : GL_LINEAR)
                                     : (nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

std::vector<uint8_t> Renderer::Impl::loadPixels(const std::string& file, int& w, int& h, bool premultiplied) {
    return surfacePixels(IMG_Load(file.c_str()), w, h, premultiplied);
}

std::vector<uint8_t> Renderer::Impl::loadPixels(std::span<const uint8_t> encoded, int& w, int& h,
                                                bool premultiplied) {
    if (encoded.empty() || encoded.size() > static_cast<size_t>(INT32_MAX)) return {};
    SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
    return surfacePixels(rw ? IMG_Load_RW(rw, 1) : nullptr, w, h, premultiplied);
}

void Renderer::Impl::uploadFromSource(Texture& t) {
    if (!hasGL || t.refs <= 0) return;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (t.text) {
        TextMetrics m;
        px = rasteriseText(*t.text, t.textScale, w, h, m);
    } else if (t.encoded) {
        px = loadPixels(*t.encoded, w, h, t.options.premultiplied);
    } else {
        px = loadPixels(t.path, w, h, t.options.premultiplied);
    }
    if (px.empty()) { // the file went away since: keep the handle, draw white
        const uint8_t clear[4] = {0, 0, 0, 0};
        t.gl = uploadTexture(clear, 1, 1);
        return;
    }
    t.gl = uploadTexture(px.data(), w, h, t.options);
    t.pw = w;
    t.ph = h;
}

ImageInfo Renderer::Impl::addImage(const std::string& key, std::vector<uint8_t> px, int w, int h,
                                   float fileScale, const TextureLoadOptions& options) {
    const TextureHandle handle = nextHandle++;
    Texture t;
    t.pw = w;
    t.ph = h;
    t.width = static_cast<float>(w) / fileScale;
    t.height = static_cast<float>(h) / fileScale;
    t.refs = 1;
    t.options = options;
    if (hasGL) t.gl = uploadTexture(px.data(), w, h, options);
    const ImageInfo info{handle, t.width, t.height};
    textures[handle] = std::move(t);
    byPath[{key, options}] = handle;
    return info;
}

ImageInfo Renderer::acquireImage(const std::string& path, const TextureLoadOptions& options) {
    auto& m = *impl_;
    if (auto it = m.byPath.find({path, options}); it != m.byPath.end()) {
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
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        for (auto [suffix, s] : {std::pair{"@4x", 4.0f}, std::pair{"@2x", 2.0f}}) {
            if (scale < s * 0.75f) continue;
            const std::string candidate = file.substr(0, dot) + suffix + file.substr(dot);
            std::error_code ec;
            if (std::filesystem::exists(candidate, ec)) {
                chosen = candidate;
                fileScale = s;
                break;
            }
        }
    }
    int w = 0, h = 0;
    auto px = m.loadPixels(chosen, w, h, options.premultiplied);
    if (px.empty()) {
        std::fprintf(stderr, "WARNING: cannot load image \"%s\"\n", path.c_str());
        return {};
    }
    const ImageInfo info = m.addImage(path, std::move(px), w, h, fileScale, options);
    m.textures[info.texture].path = chosen;
    return info;
}

ImageInfo Renderer::acquireImageData(const std::string& key, std::span<const uint8_t> encoded,
                                     const TextureLoadOptions& options) {
    auto& m = *impl_;
    if (auto it = m.byPath.find({key, options}); it != m.byPath.end()) {
        auto& t = m.textures[it->second];
        ++t.refs;
        return {it->second, t.width, t.height};
    }
    int w = 0, h = 0;
    auto px = m.loadPixels(encoded, w, h, options.premultiplied);
    if (px.empty()) {
        std::fprintf(stderr, "WARNING: cannot decode the image of \"%s\": %s\n", key.c_str(), IMG_GetError());
        return {};
    }
    const ImageInfo info = m.addImage(key, std::move(px), w, h, 1, options);
    m.textures[info.texture].encoded =
        std::make_shared<const std::vector<uint8_t>>(encoded.begin(), encoded.end());
    return info;
}

void Renderer::retain(TextureHandle h) {
    auto it = impl_->textures.find(h);
    if (it != impl_->textures.end()) ++it->second.refs;
}

void Renderer::release(TextureHandle h) {
    auto& m = *impl_;
    auto it = m.textures.find(h);
    if (it == m.textures.end() || --it->second.refs > 0) return;
    if (m.hasGL && it->second.gl) glDeleteTextures(1, &it->second.gl);
    for (auto p = m.byPath.begin(); p != m.byPath.end(); ++p)
        if (p->second == h) {
            m.byPath.erase(p);
            break;
        }
    m.textures.erase(it);
}

int Renderer::liveTextures() const {
    return static_cast<int>(impl_->textures.size());
}

int Renderer::references(TextureHandle h) const {
    auto t = impl_->findTexture(h);
    return t ? t->refs : 0;
}

// ---- text ----

void Renderer::Impl::initText() {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        lastError = std::string("text: ") + TTF_GetError();
        return;
    }
    textReady = true;
}

void Renderer::Impl::closeFonts() {
    for (auto& [k, f] : fonts)
        if (f) TTF_CloseFont(f);
    fonts.clear();
}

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
    l.boxPixels = box ? static_cast<int>(std::ceil(*box)) : widest;
    return l;
}
// A text wrapped in a box is as wide as the box: its whole pixels, turned back into canvas units,
// would make it a shade wider on a scaled screen, and a text shrunk to its box would never fit.
float boxWidth(const TextRequest& r, const Layout& l, float scale) {
    if (r.width && *r.width > 0) return *r.width;
    return static_cast<float>(l.boxPixels) / scale;
}
} // namespace

TextMetrics Renderer::measureText(const TextRequest& r) {
    auto& m = *impl_;
    const float scale = std::max(0.01f, m.contentScale());
    const auto chain = m.fontChain(r, static_cast<int>(std::lround(r.size * scale)));
    if (chain.empty()) return {};
    const Layout l = layoutText(chain, r, scale);
    return {.width = boxWidth(r, l, scale),
            .height = static_cast<float>(l.lineSkip * static_cast<int>(l.lines.size())) / scale,
            .lines = static_cast<int>(l.lines.size())};
}

std::vector<uint8_t> Renderer::Impl::rasteriseText(const TextRequest& r, float scale, int& w, int& h,
                                                   TextMetrics& metrics) {
    const auto chain = fontChain(r, static_cast<int>(std::lround(r.size * scale)));
    if (chain.empty()) return {};
    const Layout l = layoutText(chain, r, scale);
    w = std::max(1, l.boxPixels);
    h = std::max(1, l.lineSkip * static_cast<int>(l.lines.size()));
    metrics = {boxWidth(r, l, scale),
               static_cast<float>(l.lineSkip * static_cast<int>(l.lines.size())) / scale,
               static_cast<int>(l.lines.size())};
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (size_t i = 0; i < l.lines.size(); ++i) {
        if (l.lines[i].empty()) continue;
        SDL_Surface* raw = render::renderLine(chain, l.lines[i]);
        if (!raw) continue;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(raw);
        if (!s) continue;
        int x0 = 0;
        if (r.align == TextAlign::Center) x0 = (w - l.widths[i]) / 2;
        if (r.align == TextAlign::Right) x0 = w - l.widths[i];
        const int y0 = static_cast<int>(i) * l.lineSkip;
        for (int y = 0; y < s->h && y0 + y < h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                const int tx = x0 + x;
                if (tx < 0 || tx >= w) continue;
                uint8_t* o =
                    px.data() +
                    (static_cast<size_t>(y0 + y) * static_cast<size_t>(w) + static_cast<size_t>(tx)) * 4;
                const uint8_t a = std::max(o[3], row[x * 4 + 3]);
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
    t.text = r;
    t.textScale = scale;
    if (m.hasGL) t.gl = m.uploadTexture(px.data(), w, h);
    m.textures[handle] = std::move(t);
    return {handle, metrics};
}

} // namespace engine

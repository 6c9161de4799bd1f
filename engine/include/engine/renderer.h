// renderer.h — the GLES2 renderer: draws a DrawList, owns every GL object, serves Resources.
//
// Textures are cached by path with reference counts; texts are rasterised with SDL2_ttf and cached
// by what they show. All textures are premultiplied (on upload, or already in the file: TextureLoadOptions)
// and drawn with premultiplied blending. The 750 × 1334 design canvas is letterboxed into the drawable,
// exactly centred (bars are black).
//
// A frame is one upload of its vertices and one of its indices; its batches are drawn from them by
// offset, and GL state and uniforms are set only when they change. What a later opaque quad covers
// entirely (an opaque, unrotated image or rectangle over the whole drawable) is not drawn, nor is a
// texture whose every texel is transparent.
//
// Notes: a phone can lose its GL context in the background. dropGLObjects() forgets every GL
// name (deleting them when the context is still alive), rebuildGLObjects() remakes them in the new
// context from their sources (image files, text requests, shader sources); handles never change.
// Custom filters: a GLSL file holds a fragment shader's body with its own `void main()`; it is
// compiled after a prelude that declares `v_uv`, `v_color`, `u_tex`, `u_texSize` (pixels), and
// `u_time` (seconds since start); each effect parameter is set on a `uniform float` (or vec2..vec4)
// of the parameter's name. Dependencies: SDL2, SDL2_image, SDL2_ttf, GLESv2; a current GL context.
#pragma once

#include "engine/draw_list.h"
#include "engine/remote_files.h"
#include "engine/resources.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct RendererConfig {
    std::string resourceRoot; // relative image and font paths resolve against it
    float canvasWidth = 750;  // design canvas, canvas units
    float canvasHeight = 1334;
    Color clearColor = {0, 0, 0, 1}; // the letterbox bars and anything not covered
    std::string defaultFont;         // used by text requests without a font
};

struct FrameStats {
    int drawCalls = 0;
    int vertices = 0;
    int hidden = 0; // commands left out: covered by a later opaque quad, or of a fully clear texture
};

// Where the canvas lands in the drawable.
struct Viewport {
    int drawableWidth = 0, drawableHeight = 0; // pixels
    int x = 0, y = 0, width = 0, height = 0;   // the letterboxed canvas in whole pixels from the top left
    float offsetX = 0, offsetY = 0;            // the canvas's exact top-left corner, pixels (centred)
    float scale = 1;                           // pixels per canvas unit

    static Viewport letterbox(int drawableW, int drawableH, float canvasW, float canvasH);
    // Drawable pixels (top-left origin) to canvas units.
    std::array<float, 2> toCanvas(float px, float py) const {
        return {(px - offsetX) / scale, (py - offsetY) / scale};
    }
    // Canvas units to drawable pixels (top-left origin).
    std::array<float, 2> toPixels(float cx, float cy) const {
        return {offsetX + cx * scale, offsetY + cy * scale};
    }
};

struct ScreenshotResult {
    bool ok = false;
    std::string error;
};

class Renderer final : public Resources {
public:
    explicit Renderer(RendererConfig config);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Makes the GL objects in the current context; false (with lastError) when a built-in shader
    // does not compile.
    bool initGL();
    void dropGLObjects(bool contextAlive);
    bool rebuildGLObjects() { return initGL(); }
    bool hasGL() const;
    // Whether fragment shaders get high-precision floats (false before initGL); effects that need
    // them (time-driven filters, the sun rays) are skipped by games on devices without.
    bool highPrecisionFragments() const;

    void setViewport(const Viewport& v);
    const Viewport& viewport() const;

    // Clears and draws the list; the caller swaps buffers.
    FrameStats render(const DrawList& list, double timeSeconds);
    // Which commands of the list render() leaves out (covered by a later opaque quad, or clear).
    std::vector<bool> hiddenCommands(const DrawList& list) const;
    // Hands the commands given so far to the GL (as a swap does); finish() also waits for them.
    void flush();
    void finish();
    // Reads the back buffer (after render, before the swap) into a PNG.
    ScreenshotResult screenshot(const std::string& path);
    // RGBA of one drawable pixel of the back buffer, top-left origin (tests).
    std::array<uint8_t, 4> readPixel(int x, int y);

    // Registers a custom filter from a GLSL file; false with lastError when it cannot be read or
    // compiled (the effect then draws plainly).
    bool registerFilter(const std::string& name, const std::string& glslPath);
    bool registerFilterSource(const std::string& name, const std::string& glslSource);
    bool hasEffect(const std::string& name) const;

    // Resources
    using Resources::acquireImage;
    ImageInfo acquireImage(const std::string& path, const TextureLoadOptions& options) override;
    ImageInfo acquireImageData(const std::string& key, std::span<const uint8_t> encoded,
                               const TextureLoadOptions& options) override;
    TextInfo acquireText(const TextRequest& request) override;
    TextMetrics measureText(const TextRequest& request) override;
    void retain(TextureHandle texture) override;
    void release(TextureHandle texture) override;
    float contentScale() const override;
    // Pins the content scale used for suffix choice and text rasterisation (default: the viewport's).
    void setContentScale(float s);

    // Images whose files are listed there but not here yet are given their listed size, drawn
    // transparent and fetched for the screen; their pixels come in with reloadImageFile.
    void setRemoteFiles(RemoteFiles* files);
    // Reads an image file again (it changed, or it has just arrived) for every texture made from
    // it; false when none was.
    bool reloadImageFile(const std::string& file);

    int liveTextures() const;
    int references(TextureHandle texture) const;
    // Where a texture comes from, for the frame description of the benchmarks; nullopt when unknown.
    struct TextureSource {
        std::string file;                // images: the file that was loaded; texts: the font file
        std::optional<TextRequest> text; // texts
        float textScale = 1;             // texts: pixels per canvas unit they were rasterised at
        int pixelWidth = 0, pixelHeight = 0;
        bool opaque = false, transparent = false;
    };
    std::optional<TextureSource> textureSource(TextureHandle texture) const;
    // Texels held by live textures, in bytes (4 per texel, mipmaps not counted).
    size_t textureBytes() const;
    // True once after large textures were freed: the frame loop then gives the heap's free pages
    // back to the system.
    bool takeTrimRequest();
    const std::string& lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine

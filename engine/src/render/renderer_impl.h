// The renderer's private state, shared by its drawing and its texture halves.
#pragma once

#include "engine/renderer.h"
#include "render/image_decode.h"

#include <GLES2/gl2.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

struct Renderer::Impl {
    struct Uniform {
        std::string name;
        GLint location = -1;
        int components = 1;
        std::array<float, 4> last{}; // what the program holds now (valid when `set`)
        bool set = false;
    };
    struct Program {
        std::string name;
        std::string source; // fragment body, kept to rebuild after a context loss
        bool builtIn = false;
        FillEffect defaults; // parameter values used when an effect does not set them
        GLuint program = 0;
        GLint uProj = -1, uTex = -1, uTexSize = -1, uTime = -1;
        std::vector<Uniform> uniforms;
        // The values the program holds, so a uniform is set only when it changes.
        std::array<float, 4> proj{};
        std::array<float, 2> texSize{};
        float time = 0;
        bool projSet = false, texSizeSet = false, timeSet = false;
    };
    struct Texture {
        GLuint gl = 0;
        int pw = 0, ph = 0;          // pixels
        float width = 0, height = 0; // canvas units
        int refs = 0;
        std::string requested;                               // images: the path or memory key asked for
        std::string path;                                    // images: the resolved file that was chosen
        TextureLoadOptions options;                          // images: how it was loaded
        std::shared_ptr<const std::vector<uint8_t>> encoded; // images from memory: the file's bytes
        std::optional<TextRequest> text;                     // texts: what to rasterise again
        float textScale = 1;
        int lines = 0;            // texts: laid-out lines
        bool opaque = false;      // every texel has alpha 1: an opaque quad of it hides what lies beneath
        bool transparent = false; // every texel has alpha 0: drawing it changes nothing
    };
    struct ImageKey {
        std::string path;
        TextureLoadOptions options;
        auto operator<=>(const ImageKey&) const = default;
    };
    struct TextKey {
        TextRequest request;
        float scale = 1;
        auto operator<=>(const TextKey&) const = default;
    };
    // A run of commands drawn with one call: indices [firstIndex, firstIndex + indexCount) of the
    // frame's index buffer, relative to baseVertex.
    struct Batch {
        size_t command = 0; // the first command; its state is the batch's
        uint32_t baseVertex = 0;
        uint32_t firstIndex = 0, indexCount = 0;
        uint32_t vertexCount = 0;
    };
    // The GL state the renderer set last in this context, so a frame sets only what changes.
    struct GlState {
        GLuint program = 0;
        GLuint texture = 0;
        std::optional<Blend> blend;
        std::optional<std::array<int, 4>> scissor; // nullopt: scissor test off
        bool scissorKnown = false;
        std::optional<uint32_t> attribBase; // the vertex the attribute pointers start at
    };

    RendererConfig config;
    Viewport viewport;
    std::optional<float> scaleOverride;
    std::string lastError;
    bool hasGL = false;
    bool highPrecision = false; // the fragment stage offers highp floats
    bool npotMipmaps = false;   // mipmaps of textures whose sides are not powers of two
    bool textReady = false;
    std::map<std::string, Program> programs;
    std::map<TextureHandle, Texture> textures;
    std::map<ImageKey, TextureHandle> byPath; // path (or memory key) and options -> image
    std::map<TextKey, TextureHandle> byText;  // request and scale -> cached text
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    TextureHandle nextHandle = 1;
    RemoteFiles* remote = nullptr; // files that come later (a web page's)
    GLuint vbo = 0, ibo = 0, whiteTexture = 0;
    size_t vboBytes = 0, iboBytes = 0; // the buffers' capacity
    size_t freedBytes = 0;             // texels of textures freed since the last trim
    GlState gl;
    // Kept between frames so a steady frame does not allocate.
    std::vector<uint16_t> indexScratch;
    std::vector<Batch> batchScratch;

    float contentScale() const { return scaleOverride ? *scaleOverride : viewport.scale; }
    std::string resolve(const std::string& path) const;
    bool buildProgram(Program& p);
    Program* programFor(const FillEffect* effect);
    void applyParams(Program& p, const FillEffect* effect);
    void addBuiltInEffects();
    void forgetGlState();

    const Texture* findTexture(TextureHandle h) const {
        auto it = textures.find(h);
        return it == textures.end() ? nullptr : &it->second;
    }
    // A new texture of w × h; with pixels (premultiplied RGBA) filled, else left for rows to come.
    GLuint uploadTexture(const uint8_t* rgbaPremultiplied, int w, int h,
                         const TextureLoadOptions& options = {});
    bool mipmapsFit(const TextureLoadOptions& options, int w, int h) const;
    void uploadFromSource(Texture& t);
    // An image decoded straight into a new texture (none without GL), premultiplied unless the file
    // already is, from a file or from its bytes in memory; nullopt (one printed line) when it cannot be.
    struct Loaded {
        GLuint gl = 0;
        render::ImageFacts facts;
    };
    struct TextureSink;
    std::optional<Loaded> loadImage(const std::string& file, const TextureLoadOptions& options);
    std::optional<Loaded> loadImage(std::span<const uint8_t> bytes, const TextureLoadOptions& options,
                                    const std::string& what);
    ImageInfo addImage(const std::string& key, const Loaded& image, float fileScale,
                       const TextureLoadOptions& options);
    render::PixelBuffer rasteriseText(const TextRequest& r, float scale, int& w, int& h,
                                      TextMetrics& metrics);
    TTF_Font* font(const std::string& path, int pixels);
    // The request's font and then its fallbacks that open, at that size (empty: none opens).
    std::vector<TTF_Font*> fontChain(const TextRequest& r, int pixels);
    void initText();
    void closeFonts();
    // Draws nothing that a later command hides: the first command to draw (0 when none covers
    // the whole drawable).
    size_t firstVisibleCommand(const DrawList& list) const;
    bool drawsNothing(const DrawCommand& c, const DrawList& list) const;
    bool outsideView(const DrawCommand& c, const DrawList& list) const;
    void buildBatches(const DrawList& list, size_t first);
    void bindTexture(GLuint t);
    void setBlend(const Blend& b);
    void setScissor(const std::optional<ClipRect>& clip);
};

} // namespace engine

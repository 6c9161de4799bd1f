// The renderer's private state, shared by its drawing and its texture halves.
#pragma once

#include "engine/renderer.h"

#include <GLES2/gl2.h>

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
    };
    struct Program {
        std::string name;
        std::string source; // fragment body, kept to rebuild after a context loss
        bool builtIn = false;
        FillEffect defaults; // parameter values used when an effect does not set them
        GLuint program = 0;
        GLint uProj = -1, uTex = -1, uTexSize = -1, uTime = -1;
        std::vector<Uniform> uniforms;
    };
    struct Texture {
        GLuint gl = 0;
        int pw = 0, ph = 0;          // pixels
        float width = 0, height = 0; // canvas units
        int refs = 0;
        std::string path;                                    // images: the resolved file that was chosen
        TextureLoadOptions options;                          // images: how it was loaded
        std::shared_ptr<const std::vector<uint8_t>> encoded; // images from memory: the file's bytes
        std::optional<TextRequest> text;                     // texts: what to rasterise again
        float textScale = 1;
    };

    RendererConfig config;
    Viewport viewport;
    std::optional<float> scaleOverride;
    std::string lastError;
    bool hasGL = false;
    bool highPrecision = false; // the fragment stage offers highp floats
    bool textReady = false;
    std::map<std::string, Program> programs;
    std::map<TextureHandle, Texture> textures;
    // (requested path or memory key, options) -> cached image
    std::map<std::pair<std::string, TextureLoadOptions>, TextureHandle> byPath;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    TextureHandle nextHandle = 1;
    GLuint vbo = 0, ibo = 0, whiteTexture = 0;
    std::vector<uint16_t> indexScratch; // kept between frames so a steady frame does not allocate

    float contentScale() const { return scaleOverride ? *scaleOverride : viewport.scale; }
    std::string resolve(const std::string& path) const;
    bool buildProgram(Program& p);
    Program* programFor(const FillEffect* effect);
    void applyParams(const Program& p, const FillEffect* effect);
    void addBuiltInEffects();

    const Texture* findTexture(TextureHandle h) const {
        auto it = textures.find(h);
        return it == textures.end() ? nullptr : &it->second;
    }
    GLuint uploadTexture(const uint8_t* rgbaPremultiplied, int w, int h,
                         const TextureLoadOptions& options = {});
    void uploadFromSource(Texture& t);
    // Premultiplied RGBA pixels of an image file (in memory: its bytes), or empty. Colours the
    // file already premultiplied are kept as they are.
    std::vector<uint8_t> loadPixels(const std::string& file, int& w, int& h, bool premultiplied = false);
    std::vector<uint8_t> loadPixels(std::span<const uint8_t> encoded, int& w, int& h, bool premultiplied);
    ImageInfo addImage(const std::string& key, std::vector<uint8_t> px, int w, int h, float fileScale,
                       const TextureLoadOptions& options);
    std::vector<uint8_t> rasteriseText(const TextRequest& r, float scale, int& w, int& h,
                                       TextMetrics& metrics);
    TTF_Font* font(const std::string& path, int pixels);
    // The request's font and then its fallbacks that open, at that size (empty: none opens).
    std::vector<TTF_Font*> fontChain(const TextRequest& r, int pixels);
    void initText();
    void closeFonts();
};

} // namespace engine

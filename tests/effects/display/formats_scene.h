// A headless screen for the effect-format fixtures: a fresh fixture folder, a plain background,
// pictures written pixel by pixel, a screenshot under test-output/effects-formats/ and pixel counts.
#pragma once

#include "engine/display_objects.h"
#include "engine/engine.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace effects_test {

namespace fs = std::filesystem;

using Rgba8 = std::array<uint8_t, 4>;
using Picture = std::function<Rgba8(int x, int y)>;

// Writes a w × h RGBA PNG whose pixel (x, y) is fn(x, y), colours as they stand.
inline void writePng(const fs::path& path, int w, int h, const Picture& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba8 c = fn(x, y);
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, c[0], c[1], c[2], c[3]);
        }
    IMG_SavePNG(s, path.string().c_str());
    SDL_FreeSurface(s);
}

inline std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A white disc fading out towards its rim, as particle textures are.
inline Rgba8 softDot(int x, int y, int size) {
    const double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
    return {255, 255, 255, static_cast<uint8_t>(255 * std::clamp(1.0 - d * d, 0.0, 1.0))};
}

struct FormatsScene {
    fs::path dir; // the fixture's files
    std::string name;
    engine::App app;
    engine::Engine engine{app};

    explicit FormatsScene(const std::string& fixture)
        : dir(fresh(fixture)), name(fixture),
          app({.options = {.headless = true}, .resourceRoot = dir.string()}) {}

    static fs::path fresh(const std::string& fixture) {
        const fs::path d = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "effects-formats" / "fixtures" / fixture;
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }

    bool open() { return app.open(); }

    void background(float r, float g, float b) {
        auto bg = engine::Rect::create(750, 1334);
        bg->setAnchor(0, 0);
        bg->setFillColor(r, g, b);
        engine.stage().insert(bg);
    }

    // The frame as test-output/effects-formats/<fixture>.png; the pixel reads below see it.
    void screenshot() {
        const fs::path shot = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "effects-formats" / (name + ".png");
        const auto result = app.screenshot(shot.string());
        ASSERT_TRUE(result.ok) << result.error;
    }

    Rgba8 pixel(int x, int y) { return app.renderer().readPixel(x, y); }

    // Pixels of a canvas box (every `step`) that pass.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(const Rgba8&)>& pass, int step = 2) {
        int n = 0;
        for (int y = y0; y < y1; y += step)
            for (int x = x0; x < x1; x += step)
                if (pass(pixel(x, y))) ++n;
        return n;
    }
};

} // namespace effects_test

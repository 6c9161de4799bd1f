// image.h — cairo surfaces to PNG and JPEG bytes, deterministically (no timestamps, fixed
// settings), and small surface helpers.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Cairo = std::unique_ptr<cairo_t, ContextDeleter>;

Surface makeSurface(int width, int height); // ARGB32, transparent
Cairo makeCairo(const Surface& surface);

std::optional<std::string> encodePng(cairo_surface_t* surface);
// Opaque output: transparent pixels come out as black, so draw an opaque background first.
std::optional<std::string> encodeJpeg(cairo_surface_t* surface, int quality);

// A decoded JPEG as opaque ARGB32 pixels (cairo's layout); nullopt when the bytes are no JPEG.
struct DecodedImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};
std::optional<DecodedImage> decodeJpeg(const std::string& bytes);

// Encode and write only when the bytes differ. False on any failure.
bool writePng(cairo_surface_t* surface, const std::filesystem::path& path);
bool writeJpeg(cairo_surface_t* surface, const std::filesystem::path& path, int quality);

// A smooth downscaled (or upscaled) copy.
Surface scaledCopy(cairo_surface_t* surface, int width, int height);

} // namespace assetgen

// image_decode.h — image files to RGBA pixels in one pass, ready for glTexImage2D.
//
// JPEG goes through libjpeg-turbo straight to RGBA (opaque, nothing to premultiply); PNG through
// libpng, each row premultiplied while it is still in the cache, and only when the file has alpha;
// any other format through SDL2_image. Rows are handed on in bands as they come (to the GL, which
// keeps its own copy), so no whole decoded picture is held beside the texture; a caller that wants
// the picture collects it in a PixelBuffer, whose large blocks are mapped pages of their own and go
// back to the system at once.
//
// Dependencies: libjpeg(-turbo), libpng, SDL2_image (fallback only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine::render {

// An owned byte buffer; big ones are anonymous mappings, small ones come from malloc.
class PixelBuffer {
public:
    enum Fill : uint8_t { Uninitialised, Zeroed };
    PixelBuffer() = default;
    explicit PixelBuffer(size_t bytes, Fill fill = Uninitialised);
    ~PixelBuffer();
    PixelBuffer(PixelBuffer&& o) noexcept;
    PixelBuffer& operator=(PixelBuffer&& o) noexcept;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    static constexpr size_t kMappedFrom = 256 * 1024; // bytes

private:
    void free();
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};

struct DecodedImage {
    PixelBuffer pixels;        // width × height × 4 bytes, RGBA rows top to bottom, no padding
    int width = 0, height = 0; // pixels
    bool opaque = true;        // every alpha is 255
    bool transparent = false;  // every alpha is 0
};

// Where decoded rows go: `size` once, before any row (false stops the decode); then `rows` for
// consecutive bands of whole rows, top to bottom, `count` rows of width × 4 bytes from `first`.
class ImageSink {
public:
    virtual ~ImageSink() = default;
    virtual bool size(int width, int height) = 0;
    virtual void rows(int first, int count, const uint8_t* rgba) = 0;
};

struct ImageFacts {
    int width = 0, height = 0;         // pixels, as decoded
    int fileWidth = 0, fileHeight = 0; // pixels, as the file has them
    bool opaque = true;                // every alpha is 255
    bool transparent = false;          // every alpha is 0
};

// The size a JPEG need not be decoded beyond (0: its own); see TextureLoadOptions::coverWidth.
struct DecodeSize {
    int coverWidth = 0, coverHeight = 0;
};

// Decodes a file's bytes into `sink`; with `premultiply`, colours come out multiplied by their
// alpha (files that are already premultiplied pass false). nullopt with `error` set when the bytes
// are no image (the sink may have had its size and some rows by then).
std::optional<ImageFacts> decodeImageData(std::span<const uint8_t> bytes, bool premultiply, ImageSink& sink,
                                          std::string& error, DecodeSize size = {});
// A whole file read into memory; nullopt with `error` when it cannot be read.
std::optional<PixelBuffer> readFile(const std::string& path, std::string& error);

// Whole pictures, from a file or from its bytes in memory.
std::optional<DecodedImage> decodeImage(const std::string& path, bool premultiply, std::string& error);
std::optional<DecodedImage> decodeImageData(std::span<const uint8_t> bytes, bool premultiply,
                                            std::string& error);

// Multiplies the colour of `count` RGBA pixels by their alpha in place, rounded to nearest; tells
// whether every alpha was 255 and whether every alpha was 0.
void premultiplyRgba(uint8_t* pixels, size_t count, bool& opaque, bool& transparent);

} // namespace engine::render

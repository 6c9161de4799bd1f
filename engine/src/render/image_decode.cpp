#include "render/image_decode.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

// jpeglib.h wants size_t and FILE declared first.
#include <jpeglib.h>
// After jpeglib.h: the message codes.
#include <jerror.h>
#include <png.h>

namespace engine::render {

// ---- PixelBuffer

PixelBuffer::PixelBuffer(size_t bytes, Fill fill) {
    if (bytes == 0) return;
    if (bytes >= kMappedFrom) { // fresh pages are zero already
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        data_ = static_cast<uint8_t*>(p);
        mapped_ = true;
    } else {
        data_ = static_cast<uint8_t*>(fill == Zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
        if (!data_) return;
    }
    size_ = bytes;
}

PixelBuffer::~PixelBuffer() {
    free();
}

PixelBuffer::PixelBuffer(PixelBuffer&& o) noexcept : data_(o.data_), size_(o.size_), mapped_(o.mapped_) {
    o.data_ = nullptr;
    o.size_ = 0;
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& o) noexcept {
    if (this != &o) {
        free();
        data_ = o.data_;
        size_ = o.size_;
        mapped_ = o.mapped_;
        o.data_ = nullptr;
        o.size_ = 0;
    }
    return *this;
}

void PixelBuffer::free() {
    if (!data_) return;
    if (mapped_)
        munmap(data_, size_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

// ---- premultiplying

void premultiplyRgba(uint8_t* px, size_t count, bool& opaque, bool& transparent) {
    unsigned all = 255, any = 0;
    for (size_t i = 0; i < count; ++i, px += 4) {
        const unsigned a = px[3];
        all &= a;
        any |= a;
        if (a == 255) continue;
        // round(c·a / 255) without a division: exact for every c, a in 0..255.
        for (int c = 0; c < 3; ++c) {
            const unsigned t = px[c] * a + 128;
            px[c] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
        }
    }
    opaque = all == 255;
    transparent = any == 0;
}

namespace {

// Premultiplies (when asked) and tells whether the pixels are all opaque or all clear.
void finishPixels(uint8_t* px, size_t count, bool premultiply, bool& opaque, bool& transparent) {
    if (premultiply) return premultiplyRgba(px, count, opaque, transparent);
    unsigned all = 255, any = 0;
    for (size_t i = 0; i < count; ++i) {
        all &= px[i * 4 + 3];
        any |= px[i * 4 + 3];
    }
    opaque = all == 255;
    transparent = any == 0;
}

constexpr int kMaxSide = 16384; // pixels; beyond any GL texture and a sure sign of a broken file

bool sizeOk(unsigned w, unsigned h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

// ---- JPEG

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool cut = false; // the data ended before the picture did
};

[[noreturn]] void jpegErrorExit(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegError*>(c->err);
    (*c->err->format_message)(c, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings of a readable file are not ours to print; a file that ends early is an error here, where
// libjpeg would fill the rest of the picture with grey.
void jpegWarning(j_common_ptr c, int level) {
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(c->err)->cut = true;
}

enum class JpegResult { Ok, Failed, NotRgb };

// Everything that changes after setjmp lives behind `out`, not in this function's locals.
JpegResult decodeJpeg(std::span<const uint8_t> bytes, DecodedImage* out, std::string* error) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegWarning;
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        *error = err.message;
        out->pixels = PixelBuffer();
        return JpegResult::Failed;
    }
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&cinfo);
        return JpegResult::NotRgb;
    }
    cinfo.out_color_space = JCS_EXT_RGBA; // alpha 255, written by the colour conversion itself
    jpeg_start_decompress(&cinfo);
    if (!sizeOk(cinfo.output_width, cinfo.output_height)) {
        jpeg_destroy_decompress(&cinfo);
        *error = "image too large";
        return JpegResult::Failed;
    }
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
    out->pixels = PixelBuffer(stride * cinfo.output_height);
    if (out->pixels.empty()) {
        jpeg_destroy_decompress(&cinfo);
        *error = "out of memory";
        return JpegResult::Failed;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[4];
        int n = 0;
        for (; n < 4 && cinfo.output_scanline + static_cast<unsigned>(n) < cinfo.output_height; ++n)
            rows[n] = out->pixels.data() + (cinfo.output_scanline + static_cast<unsigned>(n)) * stride;
        jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n));
    }
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    out->opaque = true;
    out->transparent = false;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (err.cut) {
        *error = "the file ends too soon";
        out->pixels = PixelBuffer();
        return JpegResult::Failed;
    }
    return JpegResult::Ok;
}

// ---- PNG

void pngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

struct PngSource {
    const uint8_t* at;
    size_t left;
};

void pngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->left) png_error(png, "the file ends too soon");
    std::memcpy(out, src->at, n);
    src->at += n;
    src->left -= n;
}

bool decodePng(std::span<const uint8_t> bytes, bool premultiply, DecodedImage* out, std::string* error) {
    PngSource source{bytes.data(), bytes.size()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, pngError, pngWarning);
    if (!png) {
        *error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        out->pixels = PixelBuffer();
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!sizeOk(w, h)) png_error(png, "image too large");
    const int type = png_get_color_type(png, info);
    // Everything to 8-bit RGBA: palettes and small greys expanded, a tRNS chunk turned into alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    const bool fileAlpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!fileAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected pixel layout");
    const size_t stride = static_cast<size_t>(w) * 4;
    out->pixels = PixelBuffer(stride * h);
    if (out->pixels.empty()) png_error(png, "out of memory");
    uint8_t* base = out->pixels.data();
    bool opaque = true, transparent = false;
    if (passes == 1) {
        bool allOpaque = true, allClear = true;
        for (png_uint_32 y = 0; y < h; ++y) {
            uint8_t* row = base + y * stride;
            png_read_row(png, row, nullptr);
            if (!fileAlpha) continue;
            bool o = true, t = true;
            finishPixels(row, w, premultiply, o, t);
            allOpaque = allOpaque && o;
            allClear = allClear && t;
        }
        opaque = !fileAlpha || allOpaque;
        transparent = fileAlpha && allClear;
    } else { // interlaced: every pass touches every row, so the rows are finished only at the end
        for (int p = 0; p < passes; ++p)
            for (png_uint_32 y = 0; y < h; ++y)
                png_read_row(png, base + y * stride, nullptr);
        if (fileAlpha) finishPixels(base, static_cast<size_t>(w) * h, premultiply, opaque, transparent);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    out->opaque = opaque;
    out->transparent = transparent;
    return true;
}

// ---- anything else

std::optional<DecodedImage> decodeWithSdl(std::span<const uint8_t> bytes, bool premultiply,
                                          std::string& error) {
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "file too large";
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* raw = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!raw) {
        error = IMG_GetError();
        return std::nullopt;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0); // RGBA in memory
    SDL_FreeSurface(raw);
    if (!s) {
        error = SDL_GetError();
        return std::nullopt;
    }
    DecodedImage img;
    img.width = s->w;
    img.height = s->h;
    const size_t stride = static_cast<size_t>(s->w) * 4;
    img.pixels = PixelBuffer(stride * static_cast<size_t>(s->h));
    if (img.pixels.empty()) {
        SDL_FreeSurface(s);
        error = "out of memory";
        return std::nullopt;
    }
    for (int y = 0; y < s->h; ++y)
        std::memcpy(img.pixels.data() + static_cast<size_t>(y) * stride,
                    static_cast<const uint8_t*>(s->pixels) + y * s->pitch, stride);
    SDL_FreeSurface(s);
    finishPixels(img.pixels.data(), static_cast<size_t>(img.width) * static_cast<size_t>(img.height),
                 premultiply, img.opaque, img.transparent);
    return img;
}

} // namespace

std::optional<DecodedImage> decodeImageData(std::span<const uint8_t> bytes, bool premultiply,
                                            std::string& error) {
    const uint8_t* head = bytes.data();
    DecodedImage img;
    if (bytes.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        const JpegResult r = decodeJpeg(bytes, &img, &error);
        if (r == JpegResult::Ok) return img;
        if (r == JpegResult::Failed) return std::nullopt;
        return decodeWithSdl(bytes, premultiply, error); // CMYK: SDL2_image converts it
    }
    if (bytes.size() >= 8 && png_sig_cmp(head, 0, 8) == 0) {
        if (decodePng(bytes, premultiply, &img, &error)) return img;
        return std::nullopt;
    }
    if (bytes.empty()) {
        error = "the file is empty";
        return std::nullopt;
    }
    return decodeWithSdl(bytes, premultiply, error);
}

std::optional<DecodedImage> decodeImage(const std::string& path, bool premultiply, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open the file";
        return std::nullopt;
    }
    // The whole file, then one pass from memory.
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::rewind(f);
    if (size < 0) {
        std::fclose(f);
        error = "cannot read the file";
        return std::nullopt;
    }
    PixelBuffer bytes(static_cast<size_t>(size));
    const size_t n = size > 0 ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
    std::fclose(f);
    if (n != static_cast<size_t>(size)) {
        error = "cannot read the file";
        return std::nullopt;
    }
    return decodeImageData({bytes.data(), n}, premultiply, error);
}

} // namespace engine::render

/*
 * Creates cairo surfaces and moves pixels between them, PNG or JPEG bytes, and files. The two
 * write functions encode into memory first and hand the finished bytes to writeIfChanged, so a
 * failed encoding never touches the target file. Decoding goes the other way, from JPEG bytes to
 * 32-bit pixels with full alpha. The two JPEG directions treat libjpeg errors differently:
 * encoding keeps the handler that exits, decoding jumps back and returns nothing.
 */
#include "image.h"

#include "output.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace assetgen {

// Cairo does not return null on failure but a surface in an error state, so a bad size shows up
// only in the surface's status. A new surface starts fully transparent.
Surface makeSurface(int width, int height) {
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

// The context holds its own reference to the surface, so either may be released first.
Cairo makeCairo(const Surface& surface) {
    return Cairo(cairo_create(surface.get()));
}

std::optional<std::string> encodePng(cairo_surface_t* surface) {
    std::string bytes;
    // Cairo delivers the file in several pieces, so each is appended. The lambda captures nothing,
    // as it must convert to a C function pointer; the string arrives through `closure`.
    auto sink = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_flush(surface);
    if (cairo_surface_write_to_png_stream(surface, sink, &bytes) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return bytes;
}

std::optional<std::string> encodeJpeg(cairo_surface_t* surface, int quality) {
    // Pending drawing must reach the pixel memory before it is read directly below.
    cairo_surface_flush(surface);
    // Both formats store a pixel as a 32-bit word with red in bits 16-23, which the row loop
    // relies on.
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 &&
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24)
        return std::nullopt;
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);

    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    // The default handler exits the process; with a memory destination and a checked surface the
    // only failure left is out of memory, which ends the tool anyway.
    jpeg_create_compress(&info);
    // Starting from null and 0 makes libjpeg allocate the buffer itself. It belongs to this
    // function, is complete only after jpeg_finish_compress, and is not released by
    // jpeg_destroy_compress, hence the copy and the free at the end.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the input colour space set first, and overwrites the other settings, so quality and
    // optimize_coding have to follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (info.next_scanline < info.image_height) {
        auto* px =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(info.next_scanline) * stride);
        for (int x = 0; x < width; ++x) {
            // 0xff204060 gives 0x20, 0x40, 0x60. Alpha is dropped, and as cairo's colours are
            // premultiplied, transparent areas come out as if painted over black.
            row[x * 3 + 0] = static_cast<unsigned char>(px[x] >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(px[x] >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(px[x]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

namespace {

// libjpeg's default handler ends the process; a bad file here is an answer, not a crash.
struct JumpError {
    // Must stay the first member: jumpOnError casts the pointer to it back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, so this leaves by the jump and setjmp in
// decodeJpeg returns 1.
void jumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JumpError*>(info->err)->jump, 1);
}

} // namespace

std::optional<DecodedImage> decodeJpeg(const std::string& bytes) {
    jpeg_decompress_struct info{};
    JumpError error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = jumpOnError;
    // Keeps libjpeg's warnings off stderr.
    error.base.output_message = [](j_common_ptr) {};
    // Everything with a destructor lives before the jump point, so a jump back skips none.
    DecodedImage image;
    std::vector<unsigned char> row;
    // Set before jpeg_create_decompress because that call can fail too; `info` is zeroed, so
    // destroying it is valid even then.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    // Reading the header picks a default output space, so this has to come after it and before the
    // start. A file libjpeg cannot convert to RGB, such as CMYK, ends at the jump point.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    row.resize(static_cast<size_t>(image.width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        // Taken before the read, which advances output_scanline.
        size_t y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        std::uint32_t* out = image.pixels.data() + y * static_cast<size_t>(image.width);
        for (int x = 0; x < image.width; ++x)
            out[x] = 0xff000000u | std::uint32_t(row[x * 3]) << 16 | std::uint32_t(row[x * 3 + 1]) << 8 |
                     row[x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

// False when the encoding fails or when writeIfChanged reports false.
bool writePng(cairo_surface_t* surface, const std::filesystem::path& path) {
    auto bytes = encodePng(surface);
    return bytes && writeIfChanged(path, *bytes);
}

bool writeJpeg(cairo_surface_t* surface, const std::filesystem::path& path, int quality) {
    auto bytes = encodeJpeg(surface, quality);
    return bytes && writeIfChanged(path, *bytes);
}

Surface scaledCopy(cairo_surface_t* surface, int width, int height) {
    Surface out = makeSurface(width, height);
    Cairo cr = makeCairo(out);
    double sx = static_cast<double>(width) / cairo_image_surface_get_width(surface);
    double sy = static_cast<double>(height) / cairo_image_surface_get_height(surface);
    // Must precede the source: cairo fixes the pattern's position by the matrix in force when it
    // is set. Going from 200 to 50 pixels gives a factor of 0.25; the axes scale separately, so
    // the aspect may change.
    cairo_scale(cr.get(), sx, sy);
    cairo_set_source_surface(cr.get(), surface, 0, 0);
    // The filter belongs to the current source pattern, so it can be set only once the source is
    // in place.
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BEST);
    cairo_paint(cr.get());
    cairo_surface_flush(out.get());
    return out;
}

} // namespace assetgen

/*
 * Turns the bytes of an image file into RGBA rows and pushes them to a sink, picking the decoder
 * from the first bytes of the data. The JPEG, PNG and SDL paths each announce the size to the
 * sink, then fill a small band of rows that is handed on whenever it is full and once more at the
 * end. The band also gathers whether the alphas were all full or all zero, which becomes part of
 * the returned facts. Both C libraries report errors by a long jump, so what must survive the jump
 * is kept in state structs owned by the caller. Whole pictures are made by the same route with a
 * sink that copies the bands into one buffer.
 */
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
    // A buffer of no bytes and one whose allocation failed look the same, with null data and size
    // 0. Callers test empty() after constructing.
    if (bytes == 0) return;
    if (bytes >= kMappedFrom) { // fresh pages are zero already
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        data_ = static_cast<uint8_t*>(p);
        mapped_ = true;
    } else {
        // Memory below the mapping threshold is cleared only on request; otherwise its contents
        // are undefined until written.
        data_ = static_cast<uint8_t*>(fill == Zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
        if (!data_) return;
    }
    size_ = bytes;
}

PixelBuffer::~PixelBuffer() {
    free();
}

PixelBuffer::PixelBuffer(PixelBuffer&& o) noexcept : data_(o.data_), size_(o.size_), mapped_(o.mapped_) {
    // The source is left empty, so its destructor frees nothing and the block keeps a single
    // owner.
    o.data_ = nullptr;
    o.size_ = 0;
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& o) noexcept {
    if (this != &o) {
        // The old block goes first, while size_ and mapped_ still describe it.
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
    // The block must go back the way it came, and munmap needs its length, so size_ may be reset
    // only afterwards.
    if (mapped_)
        munmap(data_, size_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

// ---- premultiplying

void premultiplyRgba(uint8_t* px, size_t count, bool& opaque, bool& transparent) {
    // ANDing the alphas leaves 255 only if each one was 255; ORing leaves 0 only if each one was
    // 0. With a count of zero both results are true.
    unsigned all = 255, any = 0;
    for (size_t i = 0; i < count; ++i, px += 4) {
        const unsigned a = px[3];
        all &= a;
        any |= a;
        // Full alpha leaves the colour as it is, so the multiplications can be skipped.
        if (a == 255) continue;
        // round(c·a / 255) without a division: exact for every c, a in 0..255.
        for (int c = 0; c < 3; ++c) {
            // For colour 200 and alpha 128, t is 25728; t >> 8 is 100, and 25828 >> 8 gives 100,
            // the rounded value of 100.39.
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
    // Without premultiplying, the pixels are only read for the same two alpha facts.
    unsigned all = 255, any = 0;
    for (size_t i = 0; i < count; ++i) {
        all &= px[i * 4 + 3];
        any |= px[i * 4 + 3];
    }
    opaque = all == 255;
    transparent = any == 0;
}

constexpr int kMaxSide = 16384; // pixels; beyond any GL texture and a sure sign of a broken file
constexpr int kBandRows = 32;   // rows handed on at a time

// Run before any buffer is sized from the dimensions. The limit also keeps the later casts to int
// in range.
bool sizeOk(unsigned w, unsigned h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

// A band of rows filled one by one and handed to the sink when full (or at the end), with the
// alpha facts of everything handed on.
class Band {
public:
    // Memory use depends on the width alone: a picture 1000 pixels wide needs 1000 · 4 · 32 =
    // 128000 bytes, whatever its height.
    Band(ImageSink& sink, int width, bool premultiply, bool alpha)
        : sink_(sink), width_(width), premultiply_(premultiply), alpha_(alpha),
          buffer_(static_cast<size_t>(width) * 4 * kBandRows) {}
    bool ok() const { return !buffer_.empty(); }
    // Points at the first unfilled row. The pointer holds for one row only, since done() moves the
    // position on and may start the band again from the top.
    uint8_t* next() { return buffer_.data() + static_cast<size_t>(filled_) * stride(); }
    // The row just written at next(); hands the band on when it is full.
    void done() {
        // For sources without alpha the scan is skipped, and facts() reports them as opaque.
        if (alpha_) {
            bool o = true, t = true;
            finishPixels(next(), static_cast<size_t>(width_), premultiply_, o, t);
            opaque_ = opaque_ && o;
            clear_ = clear_ && t;
        }
        // The 32nd row empties the band, so next() has room for a whole row again.
        if (++filled_ == kBandRows) flush();
    }
    // Decoders call this once after their last row, because a height of 70 leaves 6 rows after two
    // full bands. With nothing waiting it does nothing.
    void flush() {
        if (filled_ == 0) return;
        // The same buffer is filled again afterwards, so a sink must use or copy the rows before
        // it returns.
        sink_.rows(first_, filled_, buffer_.data());
        first_ += filled_;
        filled_ = 0;
    }
    // Meaningful only once the last row has passed through done(). The file size is set equal to
    // the decoded size; the JPEG path replaces it when it has scaled.
    ImageFacts facts(int height) const {
        return {.width = width_,
                .height = height,
                .fileWidth = width_,
                .fileHeight = height,
                .opaque = !alpha_ || opaque_,
                .transparent = alpha_ && clear_};
    }

private:
    size_t stride() const { return static_cast<size_t>(width_) * 4; }
    ImageSink& sink_;
    int width_;
    bool premultiply_, alpha_;
    PixelBuffer buffer_;
    int first_ = 0, filled_ = 0;
    bool opaque_ = true, clear_ = true;
};

// ---- JPEG

struct JpegError {
    // Must stay the first member: the callbacks get a pointer to this manager and cast it back to
    // the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool cut = false; // the data ended before the picture did
};

// libjpeg expects this callback not to return. The text is formatted before the jump, while the
// decompressor still exists.
[[noreturn]] void jpegErrorExit(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegError*>(c->err);
    (*c->err->format_message)(c, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings of a readable file are not ours to print; a file that ends early is an error here, where
// libjpeg would fill the rest of the picture with grey.
void jpegWarning(j_common_ptr c, int level) {
    // Negative levels are warnings and the others trace messages. The early end is only noted here
    // and turned into a failure after decoding.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(c->err)->cut = true;
}

enum class Outcome { Ok, Failed, NotMine };

struct JpegState { // everything that changes after setjmp lives here, not in the function's locals
    std::optional<Band> band;
    ImageFacts facts;
};

// Runs libjpeg from header to last row. NotMine is returned before the sink has heard anything, so
// the caller can give the same sink to another decoder; Failed may come after rows were delivered.
Outcome decodeJpeg(std::span<const uint8_t> bytes, ImageSink& sink, DecodeSize cover, JpegState* st,
                   std::string* error) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // Fills in the default handlers, so the two replacements have to be set after it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegWarning;
    jpeg_create_decompress(&cinfo);
    // Errors raised by the libjpeg calls below land here with the message already formatted. The
    // band's buffer is released at once instead of waiting for the caller's state to go.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        *error = err.message;
        st->band.reset();
        return Outcome::Failed;
    }
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::NotMine; // SDL2_image converts those
    }
    cinfo.out_color_space = JCS_EXT_RGBA; // alpha 255, written by the colour conversion itself
    // The smallest scale that still covers what the image is drawn across: the DCT scales while it
    // decodes, at a fraction of the work and of the memory.
    if (cover.coverWidth > 0 || cover.coverHeight > 0) {
        // Tries eighths of the full size from small to large. A 4000 × 3000 file covering 1000 ×
        // 700 gives 500 × 375 at 1/8, too small, then 1000 × 750 at 2/8 and stops. A side of 0
        // asks for nothing, and if no step covers, the loop ends at full size.
        for (unsigned n = 1; n <= 8; ++n) {
            cinfo.scale_num = n;
            cinfo.scale_denom = 8;
            jpeg_calc_output_dimensions(&cinfo);
            if (static_cast<int>(cinfo.output_width) >= cover.coverWidth &&
                static_cast<int>(cinfo.output_height) >= cover.coverHeight)
                break;
        }
    }
    jpeg_start_decompress(&cinfo);
    const auto w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    // The limit applies to the scaled output, so a larger file can pass if it is decoded small
    // enough. The sink is asked only once the size is acceptable.
    if (!sizeOk(cinfo.output_width, cinfo.output_height) || !sink.size(w, h)) {
        jpeg_destroy_decompress(&cinfo);
        *error = "image too large";
        return Outcome::Failed;
    }
    // The output is opaque RGBA, so there is neither anything to premultiply nor any alpha to look
    // at.
    st->band.emplace(sink, w, false, false);
    if (!st->band->ok()) {
        jpeg_destroy_decompress(&cinfo);
        *error = "out of memory";
        return Outcome::Failed;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = st->band->next();
        // A row counts only when libjpeg reports having written it.
        if (jpeg_read_scanlines(&cinfo, &row, 1) == 1) st->band->done();
    }
    st->band->flush();
    st->facts = st->band->facts(h);
    // The band knows only the scaled size; the size in the file comes from the header.
    st->facts.fileWidth = static_cast<int>(cinfo.image_width);
    st->facts.fileHeight = static_cast<int>(cinfo.image_height);
    st->band.reset();
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Checked after the clean-up, so this return leaves nothing allocated. The sink has had its
    // rows by now, and the caller must go by the result.
    if (err.cut) {
        *error = "the file ends too soon";
        return Outcome::Failed;
    }
    return Outcome::Ok;
}

// ---- PNG

void pngError(png_structp png, png_const_charp message) {
    // The error pointer is the string passed when the read struct was made. libpng requires this
    // function not to return, hence the jump after the text is stored.
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message;
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing warnings.
void pngWarning(png_structp, png_const_charp) {}

struct PngSource {
    const uint8_t* at;
    size_t left;
};

void pngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below never reads past the end of the input.
    if (n > src->left) png_error(png, "the file ends too soon");
    std::memcpy(out, src->at, n);
    src->at += n;
    src->left -= n;
}

struct PngState { // as JpegState
    PngSource source{};
    std::optional<Band> band;
    PixelBuffer whole; // interlaced files: every pass touches every row, so the rows finish at the end
    ImageFacts facts;
};

// Decodes in one of two ways: rows of a plain file go straight through the band, while an
// interlaced one is assembled in full first. The checks in between raise png_error, so they share
// the one clean-up path.
Outcome decodePng(std::span<const uint8_t> bytes, bool premultiply, ImageSink& sink, PngState* st,
                  std::string* error) {
    st->source = {bytes.data(), bytes.size()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = "out of memory";
        return Outcome::Failed;
    }
    // The message was stored by pngError before the jump. Both buffers in the state are released
    // here along with libpng's structs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        st->band.reset();
        st->whole = PixelBuffer();
        return Outcome::Failed;
    }
    png_set_read_fn(png, &st->source, pngRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!sizeOk(w, h)) png_error(png, "image too large");
    const int type = png_get_color_type(png, info);
    // Everything to 8-bit RGBA: palettes and small greys expanded, a tRNS chunk turned into alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    // Grey files get three equal colour channels, so each file type ends up with the same layout.
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    const bool fileAlpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // Files without alpha get a fourth byte of 255. The band is told so through fileAlpha and does
    // not scan them.
    if (!fileAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Gives 1 for a plain file and 7 for an interlaced one. It has to be asked before the update
    // below, which settles the row format from all the transformations set so far.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffers are sized for 4 bytes per pixel, so any other row length would make png_read_row
    // write outside its row.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected pixel layout");
    if (!sink.size(static_cast<int>(w), static_cast<int>(h))) png_error(png, "image too large");
    st->band.emplace(sink, static_cast<int>(w), premultiply, fileAlpha);
    if (!st->band->ok()) png_error(png, "out of memory");
    if (passes == 1) {
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, st->band->next(), nullptr);
            st->band->done();
        }
    } else {
        const size_t stride = static_cast<size_t>(w) * 4;
        st->whole = PixelBuffer(stride * h);
        if (st->whole.empty()) png_error(png, "out of memory");
        // Each pass adds pixels to rows that earlier passes began, so the same memory must be
        // offered again for each row.
        for (int p = 0; p < passes; ++p)
            for (png_uint_32 y = 0; y < h; ++y)
                png_read_row(png, st->whole.data() + y * stride, nullptr);
        for (png_uint_32 y = 0; y < h; ++y) {
            // Premultiplying waits for this copy: done earlier, it would alter pixels between the
            // passes.
            std::memcpy(st->band->next(), st->whole.data() + y * stride, stride);
            st->band->done();
        }
        // The full picture is given back before the closing steps, as the sink has been served
        // from the band.
        st->whole = PixelBuffer();
    }
    st->band->flush();
    st->facts = st->band->facts(static_cast<int>(h));
    st->band.reset();
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return Outcome::Ok;
}

// ---- anything else

std::optional<ImageFacts> decodeWithSdl(std::span<const uint8_t> bytes, bool premultiply, ImageSink& sink,
                                        std::string& error) {
    // The length is passed to SDL as an int, so anything larger is refused instead of wrapping.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "file too large";
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close rw whether or not loading works; the bytes stay the caller's.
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
    std::optional<ImageFacts> facts;
    if (!sizeOk(static_cast<unsigned>(s->w), static_cast<unsigned>(s->h)) || !sink.size(s->w, s->h)) {
        error = "image too large";
    } else {
        // The converted surface has an alpha channel whatever the file had, so the alphas are
        // examined in each case.
        Band band(sink, s->w, premultiply, true);
        if (!band.ok()) {
            error = "out of memory";
        } else {
            for (int y = 0; y < s->h; ++y) {
                // Copied row by row, because a surface's pitch may be larger than width × 4.
                std::memcpy(band.next(), static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                            static_cast<size_t>(s->w) * 4);
                band.done();
            }
            band.flush();
            facts = band.facts(s->h);
        }
    }
    SDL_FreeSurface(s);
    return facts;
}

// Collects the bands into one picture.
class WholePicture final : public ImageSink {
public:
    // A failed allocation returns false, which stops the decoder before it delivers a row.
    bool size(int width, int height) override {
        pixels = PixelBuffer(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        stride_ = static_cast<size_t>(width) * 4;
        return !pixels.empty();
    }
    // The band's place follows from its first row alone: first 32 at a stride of 400 bytes starts
    // at byte 12800.
    void rows(int first, int count, const uint8_t* rgba) override {
        std::memcpy(pixels.data() + static_cast<size_t>(first) * stride_, rgba,
                    static_cast<size_t>(count) * stride_);
    }
    PixelBuffer pixels;

private:
    size_t stride_ = 0;
};

} // namespace

std::optional<ImageFacts> decodeImageData(std::span<const uint8_t> bytes, bool premultiply, ImageSink& sink,
                                          std::string& error, DecodeSize size) {
    const uint8_t* head = bytes.data();
    // The data's leading bytes choose the decoder, not a file name. The length is tested first, so
    // short input is never read past its end.
    if (bytes.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        JpegState st;
        const Outcome r = decodeJpeg(bytes, sink, size, &st, &error);
        if (r == Outcome::Ok) return st.facts;
        if (r == Outcome::Failed) return std::nullopt;
        return decodeWithSdl(bytes, premultiply, sink, error);
    }
    // png_sig_cmp gives 0 when all eight signature bytes match.
    if (bytes.size() >= 8 && png_sig_cmp(head, 0, 8) == 0) {
        PngState st;
        if (decodePng(bytes, premultiply, sink, &st, &error) == Outcome::Ok) return st.facts;
        return std::nullopt;
    }
    if (bytes.empty()) {
        error = "the file is empty";
        return std::nullopt;
    }
    return decodeWithSdl(bytes, premultiply, sink, error);
}

std::optional<PixelBuffer> readFile(const std::string& path, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open the file";
        return std::nullopt;
    }
    std::fseek(f, 0, SEEK_END);
    // A negative size means the position could not be told. That is checked before the value is
    // cast to size_t, where it would turn huge.
    const long size = std::ftell(f);
    std::rewind(f);
    if (size < 0) {
        std::fclose(f);
        error = "cannot read the file";
        return std::nullopt;
    }
    PixelBuffer bytes(static_cast<size_t>(size));
    // An empty file succeeds with an empty buffer, and it is the decoder that then reports it as
    // empty.
    const size_t n = size > 0 ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
    std::fclose(f);
    // Catches a failed allocation as well as a short read: the buffer then has size 0, nothing is
    // read, and n differs from size.
    if (n != static_cast<size_t>(size)) {
        error = "cannot read the file";
        return std::nullopt;
    }
    return bytes;
}

std::optional<DecodedImage> decodeImageData(std::span<const uint8_t> bytes, bool premultiply,
                                            std::string& error) {
    // The pixels are moved out only after success; on failure the partly filled picture is dropped
    // with this local.
    WholePicture whole;
    const auto facts = decodeImageData(bytes, premultiply, whole, error);
    if (!facts) return std::nullopt;
    return DecodedImage{.pixels = std::move(whole.pixels),
                        .width = facts->width,
                        .height = facts->height,
                        .opaque = facts->opaque,
                        .transparent = facts->transparent};
}

std::optional<DecodedImage> decodeImage(const std::string& path, bool premultiply, std::string& error) {
    const auto bytes = readFile(path, error);
    if (!bytes) return std::nullopt;
    // The bytes need to live only until this call returns, since the result has pixels of its own.
    return decodeImageData({bytes->data(), bytes->size()}, premultiply, error);
}

} // namespace engine::render

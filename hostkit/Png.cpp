/*
 * Reads any PNG into an RGBA8 picture and writes RGBA8 pictures as PNG, through libpng. libpng
 * reports errors by longjmp, so each entry point builds its state object first and then hands it
 * to a small helper that calls setjmp and makes the libpng calls. The state's destructor frees
 * libpng's structures on every return path, and the error callback leaves the message in that
 * state for the caller to report.
 */
#include "hostkit/Png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace hostkit {
namespace {
struct FileCloser {
    // Lets File close the stream on every early return; WritePng releases it to check fclose
    // itself.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports through these; the text is kept and control returns to the setjmp point.
void OnPngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text)
        *text = message ? message : "unknown error";
    // png_longjmp does not return; control resumes in whichever helper's setjmp last armed the
    // jump buffer.
    png_longjmp(png, 1);
}
// Warnings are dropped; only errors stop a read or a write.
void OnPngWarning(png_structp, png_const_charp) {}

// Everything that crosses the setjmp lives outside the function that calls it.
struct ReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;
    ~ReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Reads the header and sets up the conversion to RGBA8. No C++ object with a destructor is
// created between setjmp and the libpng calls that may jump back.
bool ReadHeader(ReadState& state, std::FILE* file) {
    // A nonzero return means a libpng error jumped back here, with state.message already set.
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    png_init_io(state.png, file);
    // A picture wider or taller than kPngMaxSide raises a libpng error while the header is read,
    // so the read fails before any pixel memory is sized from it.
    png_set_user_limits(state.png, kPngMaxSide, kPngMaxSide);
    png_read_info(state.png, state.info);

    const png_byte colorType = png_get_color_type(state.png, state.info);
    const png_byte depth = png_get_bit_depth(state.png, state.info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(state.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(state.png);
    if (png_get_valid(state.png, state.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(state.png);
    if (depth == 16)
        png_set_scale_16(state.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(state.png);
    // Opaque when the file has no alpha; a no-op when tRNS or an alpha channel supplied one.
    png_set_filler(state.png, 0xFF, PNG_FILLER_AFTER);
    // Needed so that png_read_image de-interlaces an interlaced file across its passes into the
    // final rows.
    png_set_interlace_handling(state.png);
    // Applies the transforms to info, so the width and row bytes read afterwards describe the
    // converted picture.
    png_read_update_info(state.png, state.info);
    return true;
}

bool ReadImage(ReadState& state, png_bytep* rows) {
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    png_read_image(state.png, rows);
    png_read_end(state.png, nullptr);
    return true;
}

struct WriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;
    ~WriteState() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

bool WriteRows(WriteState& state, std::FILE* file, const RgbaImage& image) {
    std::vector<png_bytep> rows(std::size_t(image.height));
    for (std::int32_t y = 0; y < image.height; ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(image.Row(y));
    // The rows vector is built before setjmp, so no object with a destructor is created between
    // setjmp and a jump back.
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    png_init_io(state.png, file);
    // Rendered sequences are written every frame: fast compression with the cheap Sub filter
    // keeps the writer from holding the render back, at a modest cost in file size.
    png_set_compression_level(state.png, 2);
    png_set_filter(state.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    // Always 8-bit RGBA without interlacing, matching the 4 bytes per pixel that WritePng checked.
    png_set_IHDR(state.png, state.info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state.png, state.info);
    png_write_image(state.png, rows.data());
    png_write_end(state.png, nullptr);
    return true;
}
} // namespace

bool ReadPng(const std::string& path, RgbaImage& out, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    png_byte signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        error = path + " is not a PNG file";
        return false;
    }
    ReadState state;
    state.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.message, OnPngError, OnPngWarning);
    if (state.png)
        state.info = png_create_info_struct(state.png);
    if (!state.png || !state.info) {
        error = "cannot read " + path + ": out of memory";
        return false;
    }
    // Tells libpng that those 8 bytes were already taken from the stream.
    png_set_sig_bytes(state.png, sizeof signature);
    if (!ReadHeader(state, file.get())) {
        error = "cannot read " + path + ": " + state.message;
        return false;
    }
    const png_uint_32 width = png_get_image_width(state.png, state.info);
    const png_uint_32 height = png_get_image_height(state.png, state.info);
    // After conversion each row must hold 4 bytes per pixel: a picture 100 pixels wide must report
    // 400 row bytes, else the row buffers below would not match.
    if (png_get_rowbytes(state.png, state.info) != std::size_t(width) * 4) {
        error = "cannot read " + path + ": unexpected row layout after conversion";
        return false;
    }
    RgbaImage image(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    // Each row pointer aims straight into image's pixels, so libpng decodes into the picture
    // without a copy.
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.Row(static_cast<std::int32_t>(y));
    if (!ReadImage(state, rows.data())) {
        error = "cannot read " + path + ": " + state.message;
        return false;
    }
    // out changes only after a full successful read.
    out = std::move(image);
    return true;
}

bool WritePng(const std::string& path, const RgbaImage& image, std::string& error) {
    // A 2 by 3 picture needs exactly 24 bytes. Any other count, or a zero or negative side, is
    // refused before the file is created.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
        error = "cannot write " + path + ": the picture is empty or malformed";
        return false;
    }
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    WriteState state;
    state.png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state.message, OnPngError, OnPngWarning);
    if (state.png)
        state.info = png_create_info_struct(state.png);
    if (!state.png || !state.info) {
        error = "cannot write " + path + ": out of memory";
        return false;
    }
    // Cleared so that a nonzero errno after a failed write comes from that write.
    errno = 0;
    if (!WriteRows(state, file.get(), image)) {
        // A failed write names the system's cause ("No space left on device"), not libpng's.
        const int cause = errno;
        error = "cannot write " + path + ": " +
                (std::ferror(file.get()) && cause ? std::strerror(cause) : state.message);
        return false;
    }
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // release hands the stream over so it is closed only once; fclose can still report an error
    // from the final close.
    if (std::fclose(file.release()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
} // namespace hostkit

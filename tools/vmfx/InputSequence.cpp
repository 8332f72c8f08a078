/*
 * Resolves the input spec into a list of PNG paths, stdin or the sample title, then serves one
 * picture per render frame. Open must come first. NaturalSize then reads the first picture's size,
 * SetRenderSize fixes the size every frame must match and draws the sample title when there are no
 * files, and Frame is called per index. stdin_, files_ and still_ together decide which source
 * Frame reads.
 */
#include "InputSequence.h"

#include "SampleTitle.h"

#include "hostkit/Png.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <png.h>

namespace fs = std::filesystem;

namespace vmfx {
namespace {
// Accepts exactly one integer conversion ("%d", "%04d"...) and no other '%' but "%%".
bool IsFramePattern(const std::string& spec) {
    // "%%" is skipped as a literal, and a conversion is digits followed by 'd'. "title_%04d.png"
    // counts one conversion, "a_%d_%d.png" two and "%s.png" none, and all but the first are
    // refused.
    int conversions = 0;
    for (std::size_t i = 0; i < spec.size(); ++i) {
        if (spec[i] != '%')
            continue;
        if (i + 1 < spec.size() && spec[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < spec.size() && std::isdigit(static_cast<unsigned char>(spec[j])))
            ++j;
        if (j >= spec.size() || spec[j] != 'd')
            return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

std::string Expand(const std::string& pattern, int number) {
    // Output longer than the buffer is cut off by snprintf rather than running past it.
    char text[4096];
    std::snprintf(text, sizeof text, pattern.c_str(), number);
    return text;
}
} // namespace

bool PngHasAlpha(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    volatile bool hasAlpha = false; // survives the longjmp of a libpng error
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error jumps back here with setjmp returning nonzero, so the body is skipped and the
    // result stays false.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_read_info(png, info);
        // A colour type with the alpha bit and a tRNS chunk both count; only the header is read,
        // not the pixels.
        hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                   png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    }
    // Passing null for a struct that was never created lets a failed create be cleaned up by the
    // same call.
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(file);
    return hasAlpha;
}

bool InputSequence::Open(const std::string& spec, std::int32_t startNumber, std::string& error) {
    spec_ = spec;
    files_.clear();
    stdin_ = spec == "-";
    if (spec.empty() || stdin_)
        return true;
    std::error_code ec;
    // Order matters: a folder is tried first, then an existing file whose name is not a pattern,
    // so a real file whose name contains "%d" is treated as a pattern.
    if (fs::is_directory(spec, ec)) {
        for (const auto& entry : fs::directory_iterator(spec, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".png")
                files_.push_back(entry.path().string());
        std::sort(files_.begin(), files_.end());
        if (files_.empty()) {
            error = spec + ": the folder holds no .png file";
            return false;
        }
        return true;
    }
    if (fs::is_regular_file(spec, ec) && !IsFramePattern(spec)) { // one picture, held
        files_.push_back(spec);
        return true;
    }
    if (!IsFramePattern(spec)) {
        error = spec + ": no such file, and not a folder or a frame pattern such as "
                       "frames/title_%04d.png";
        return false;
    }
    // With startNumber -1, picture 0 is tried first and picture 1 otherwise; the run then stops at
    // the first missing number, so a gap ends the sequence.
    const int first = startNumber >= 0 ? startNumber : fs::exists(Expand(spec, 0), ec) ? 0 : 1;
    for (long long n = first; n <= 0x7fffffff && fs::exists(Expand(spec, int(n)), ec); ++n)
        files_.push_back(Expand(spec, int(n)));
    if (files_.empty()) {
        error = spec + ": no file matches the pattern (looked for " +
                (startNumber >= 0 ? Expand(spec, startNumber)
                                  : Expand(spec, 0) + " and " + Expand(spec, 1)) +
                ")";
        return false;
    }
    return true;
}

bool InputSequence::NaturalSize(std::int32_t& width, std::int32_t& height, std::string& error) {
    width = height = 0;
    // The sample title and stdin both have no files and report 0 x 0; otherwise only the first
    // picture is read.
    if (files_.empty())
        return true;
    hostkit::RgbaImage first;
    if (!hostkit::ReadPng(files_.front(), first, error))
        return false;
    width = first.width;
    height = first.height;
    return true;
}

void InputSequence::SetRenderSize(std::int32_t width, std::int32_t height) {
    width_ = width;
    height_ = height;
    // The title is also drawn for stdin, whose frames Frame reads before it ever looks at still_.
    if (files_.empty())
        still_ = DrawSampleTitle(width, height);
}

bool InputSequence::Frame(std::int64_t index, hostkit::RgbaImage& out, std::string& error) {
    if (stdin_) {
        out.width = width_;
        out.height = height_;
        // A 1920x1080 frame is 8294400 bytes, and only a full read counts as a frame.
        out.pixels.resize(std::size_t(width_) * std::size_t(height_) * 4);
        const std::size_t got = std::fread(out.pixels.data(), 1, out.pixels.size(), stdin);
        if (got == out.pixels.size())
            return true;
        // Zero bytes at end of file is the clean end of the stream; a short read or a read error
        // is a failure.
        if (got == 0 && std::feof(stdin)) {
            ended_ = true;
            return false;
        }
        error = std::ferror(stdin) ? "cannot read stdin"
                                   : "stdin ended inside frame " + std::to_string(index) + " (" +
                                         std::to_string(got) + " of " +
                                         std::to_string(out.pixels.size()) + " bytes)";
        return false;
    }
    if (files_.empty()) {
        out = still_;
        return true;
    }
    const std::string& path = files_[static_cast<std::size_t>(
        std::clamp<std::int64_t>(index, 0, std::int64_t(files_.size()) - 1))];
    if (!hostkit::ReadPng(path, out, error))
        return false;
    if (out.width != width_ || out.height != height_) {
        error = path + ": the picture is " + std::to_string(out.width) + " x " +
                std::to_string(out.height) + ", the render is " + std::to_string(width_) + " x " +
                std::to_string(height_);
        return false;
    }
    // A PNG with no alpha channel and no tRNS chunk is refused even when its size fits.
    if (!PngHasAlpha(path)) {
        error = path + ": the picture has no alpha channel";
        return false;
    }
    return true;
}

std::string InputSequence::Describe() const {
    if (stdin_)
        return "raw RGBA frames on stdin";
    if (files_.empty())
        return "built-in sample title";
    if (files_.size() == 1)
        return files_.front() + " (one picture, held)";
    return spec_ + " (" + std::to_string(files_.size()) + " pictures)";
}
} // namespace vmfx

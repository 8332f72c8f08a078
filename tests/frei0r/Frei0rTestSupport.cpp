/*
 * Builds what the frei0r adapter tests share: the adapter's path under the build folder named by
 * VMFX_BIN_DIR, a small synthetic clip written as numbered PNG files, and a per-pixel comparison
 * of two renders. ClipFrame makes each frame and WriteClip saves frames through hostkit's PNG
 * writer. ComparePng reads two files back through hostkit and hands the images to Compare.
 * FindProgram looks up an executable host on PATH.
 */
#include "Frei0rTestSupport.h"

#include "hostkit/Png.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace frei0rtest {
// The environment must define VMFX_BIN_DIR, because the getenv result is turned straight into a
// path; the adapter folder is its frei0r subfolder.
fs::path AdapterFolder() {
    return fs::path(std::getenv("VMFX_BIN_DIR")) / "frei0r";
}

fs::path AdapterPath() {
    return AdapterFolder() / "vantorel_motion_fx.so";
}

// Each index shifts the bar two pixels right and changes its first channel, so consecutive frames
// differ in both position and colour.
hostkit::RgbaImage ClipFrame(int width, int height, int index) {
    hostkit::RgbaImage image(width, height);
    // Example: width 100 and index 3 give left 26 and right 86, so the bar covers columns 26 to
    // 85.
    const int left = width / 5 + index * 2, right = width * 4 / 5 + index * 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            // The cast wraps modulo 256. Index 0 gives 180, index 5 gives 255, and index 6 gives
            // 270, which is stored as 14.
            p[0] = static_cast<std::uint8_t>(180 + index * 15);
            // max(1, width - 1) keeps a one-pixel-wide frame from dividing by zero. Otherwise the
            // channel ramps from 0 at the left edge to 255 at the right.
            p[1] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
            p[2] = static_cast<std::uint8_t>(255 - y * 255 / std::max(1, height - 1));
            // Inside the bar, alpha starts at 60 on the top row and never quite reaches 255. With
            // height 10, row 9 gets 60 + 9*195/10 = 235. Outside the bar alpha is 0.
            p[3] = x >= left && x < right ? static_cast<std::uint8_t>(60 + y * 195 / height) : 0;
        }
    return image;
}

// Creates the folder first. It stops at the first frame that fails to write and leaves the earlier
// files in place. The error text from WritePng is dropped. A frame count of zero or less writes
// nothing and returns true.
bool WriteClip(const fs::path& dir, int width, int height, int frames) {
    fs::create_directories(dir);
    for (int i = 0; i < frames; ++i) {
        char name[32];
        // %04d zero-pads to four digits, so the names sort in frame order up to in_9999.png.
        std::snprintf(name, sizeof name, "in_%04d.png", i);
        std::string error;
        if (!hostkit::WritePng((dir / name).string(), ClipFrame(width, height, i), error))
            return false;
    }
    return true;
}

// When the sizes differ, only sameSize is cleared and every count stays 0, so callers must check
// sameSize before trusting the other fields.
Difference Compare(const hostkit::RgbaImage& a, const hostkit::RgbaImage& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height) {
        d.sameSize = false;
        return d;
    }
    // Steps four bytes at a time, one RGBA pixel per step. Once the sizes match, both pixel
    // buffers are indexed with the same offsets.
    for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
        const std::uint8_t* p = &a.pixels[i];
        const std::uint8_t* q = &b.pixels[i];
        // The bytes are promoted to int before subtraction, so std::abs sees the true difference.
        // For example, 3 - 250 gives 247, not a wrapped byte.
        d.alpha = std::max(d.alpha, std::abs(p[3] - q[3]));
        // visible counts only the first image's pixels, so Compare(a, b) and Compare(b, a) can
        // report different counts.
        if (p[3] > 0)
            ++d.visible;
        // Colour is skipped only when both pixels are transparent. A pixel with alpha 0 in one
        // image and 5 in the other still has its colour compared.
        if (p[3] == 0 && q[3] == 0)
            continue; // the colour of a transparent pixel carries nothing
        for (int c = 0; c < 3; ++c)
            d.colour = std::max(d.colour, std::abs(p[c] - q[c]));
    }
    return d;
}

// A read failure is reported exactly like a size mismatch. If the first file fails, the second is
// never read because of the short-circuit.
Difference ComparePng(const fs::path& a, const fs::path& b) {
    hostkit::RgbaImage pa, pb;
    std::string error;
    if (!hostkit::ReadPng(a.string(), pa, error) || !hostkit::ReadPng(b.string(), pb, error)) {
        Difference d;
        d.sameSize = false;
        return d;
    }
    return Compare(pa, pb);
}

// If PATH is unset, falls back to /usr/bin:/bin. Folders are tried in order and the first
// executable match wins. An empty PATH entry yields a bare relative name, which access resolves
// against the current directory.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        // access with X_OK checks that the caller may execute the file, not merely that it exists.
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    // Returns an empty string when no folder holds an executable of that name.
    return {};
}
} // namespace frei0rtest

// Build-time tool: renders the preset thumbnails through the CPU render path and writes them
// as PNG files, one per bitmap id, into the folder given.
#include "PresetThumbnails.h"
#include "SamplePicture.h"
#include "ThumbnailRenderer.h"

#include "hostkit/Png.h"
#include "model/Presets.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// 384 is 1920 divided by the default divisor 5, so pixel parameters divided by 5 give this render
// the geometry of a 1920-pixel frame before it is scaled to 48.
constexpr std::int32_t kRenderSide = 384;
constexpr std::int32_t kThumbnailSide = 48;
} // namespace

int main(int argc, char** argv) {
    // Exit codes: 2 for wrong usage, 1 for any failing step, 0 once every file is written.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [REVIEW_SHEET.png]\n", argv[0]);
        return 2;
    }
    // The last argument 0 keeps a platform already set in the environment; offscreen lets Qt paint
    // text without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The application must exist before DrawSamplePicture uses fonts and a painter.
    QGuiApplication gui(argc, argv);
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    // The error is ignored here; a folder that cannot be made shows up when WritePng fails.
    std::filesystem::create_directories(folder, ec);

    std::vector<hostkit::RgbaImage> made;
    // Drawn once and reused as the source of every shot.
    const hostkit::RgbaImage picture = thumbnails::DrawSamplePicture(kRenderSide);
    for (const auto& shot : thumbnails::kThumbnailShots) {
        CVideoFilterParameter record;
        // A failing preset, render or write stops the run at once; PNG files already written stay.
        if (!GetPreset(shot.preset, record.layers)) {
            std::fprintf(stderr, "preset %d does not load\n", shot.preset);
            return 1;
        }
        hostkit::RgbaImage rendered;
        std::string error;
        if (!thumbnails::RenderFrame(record, picture, shot.frame, shot.divisor, rendered, error)) {
            std::fprintf(stderr, "preset %d: %s\n", shot.preset, error.c_str());
            return 1;
        }
        const auto thumbnail = thumbnails::ComposeThumbnail(rendered, kThumbnailSide);
        const auto path = folder / (std::to_string(shot.bitmap) + ".png");
        if (!hostkit::WritePng(path.string(), thumbnail, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        // Kept for the review sheet, in the table's order.
        made.push_back(thumbnail);
    }
    // For a person to judge them: every thumbnail four times larger, in table order.
    if (argc == 3) {
        std::string error;
        if (!hostkit::WritePng(argv[2], thumbnails::ReviewSheet(made, 4), error)) {
            std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
            return 1;
        }
    }
    return 0;
}

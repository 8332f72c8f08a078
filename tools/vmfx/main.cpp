// vmfx: the command-line host. It loads VantorelMotionFX.hvp through the host kit exactly as
// an editor does and renders through RenderBegin, Render and RenderEnd.
#include "InfoCommand.h"
#include "PackageCommand.h"
#include "PresetsCommand.h"
#include "RenderOptions.h"

#include "hostkit/PlugInLoader.h"

#include <CLI/CLI.hpp>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {
// Qt warns when a console user has no runtime folder and then makes one itself; that is not
// news for a command-line render.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.startsWith("QStandardPaths:"))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// "a/b" or "a:b" into two positive integers.
std::function<std::string(std::string&)> PairOf(std::int32_t& a, std::int32_t& b) {
    return [&a, &b](std::string& text) -> std::string {
        const std::size_t split = text.find_first_of("/:x");
        try {
            if (split == std::string::npos) {
                a = std::stoi(text);
                b = 1;
            } else {
                a = std::stoi(text.substr(0, split));
                b = std::stoi(text.substr(split + 1));
            }
        } catch (...) {
            return "expected two numbers such as 30000/1001";
        }
        return {};
    };
}

void AddRenderOptions(CLI::App* render, vmfx::RenderOptions& o) {
    render->add_option("--preset", o.preset, "Preset id or name (see vmfx presets)")
        ->capture_default_str();
    render->add_option("--package", o.packageFile, "Package file instead of a preset");
    render->add_option("--input", o.input,
                       "PNG sequence with alpha: a pattern such as in/title_%04d.png or a "
                       "folder (default: the built-in sample title)");
    render->add_option("-o,--output", o.outputDir, "Output folder")->capture_default_str();
    render->add_option("--first", o.firstFrame, "First frame")->capture_default_str();
    render->add_option("--last", o.lastFrame,
                       "Last frame (default: the animation's end plus a short hold)");
    std::string size;
    render->add_option_function<std::string>(
        "--size",
        [&o](const std::string& text) {
            std::string t = text;
            if (!PairOf(o.width, o.height)(t).empty())
                throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT");
        },
        "Frame size WIDTHxHEIGHT (default 1920x1080)");
    render->add_option_function<std::string>(
        "--rate",
        [&o](const std::string& text) {
            std::string t = text;
            if (!PairOf(o.rateNumerator, o.rateDenominator)(t).empty())
                throw CLI::ValidationError("--rate", "expected N or N/D");
        },
        "Frame rate N or N/D (default 30)");
    render->add_option_function<std::string>(
        "--aspect",
        [&o](const std::string& text) {
            std::string t = text;
            if (!PairOf(o.aspectNumerator, o.aspectDenominator)(t).empty())
                throw CLI::ValidationError("--aspect", "expected N:D");
        },
        "Pixel aspect pair N:D (default 1:1)");
    render->add_option("--video-type", o.videoType, "progressive, interlaced-even, interlaced-odd")
        ->check(CLI::IsMember({"progressive", "interlaced-even", "interlaced-odd"}))
        ->capture_default_str();
    render->add_option("--divisor", o.divisor, "Resolution divisor 1, 2, 4, 8 or 16")
        ->check(CLI::IsMember({1, 2, 4, 8, 16}))
        ->capture_default_str();
    render->add_flag("--safe-color", o.safeColor, "Cut the result to studio-range colours");
    render->add_option("--threads", o.threads, "Render threads (default: all cores)")
        ->check(CLI::Range(0, 256));
    render->add_option("--video", o.video, "Also write a video file with ffmpeg (.mp4, .mov)");
    render->add_option("--sheet-step", o.sheetStep, "Contact sheet of every n-th frame, 0: none")
        ->capture_default_str();
    render->add_flag("--force", o.force, "Replace existing output files");
}
} // namespace

int main(int argc, char** argv) {
    CLI::App app{"vmfx - command-line host for the Vantorel Motion FX plug-in"};
    std::string plugInPath = hostkit::PlugInLoader::DefaultPlugInPath();
    app.add_option("--plugin", plugInPath, "Path of VantorelMotionFX.hvp")->capture_default_str();
    app.require_subcommand(0, 1);

    CLI::App* info = app.add_subcommand("info", "Load the plug-in and print its description");
    CLI::App* presets = app.add_subcommand("presets", "List the preset categories and presets");

    vmfx::RenderOptions renderOptions;
    CLI::App* render = app.add_subcommand("render", "Render a clip through a preset or package");
    AddRenderOptions(render, renderOptions);

    CLI::App* package = app.add_subcommand("package", "Inspect and write parameter packages");
    package->require_subcommand(1);
    std::string showPath, savePath, checkPath;
    int savePreset = -1;
    bool force = false;
    CLI::App* show = package->add_subcommand("show", "Print a package readably");
    show->add_option("FILE", showPath, "Package file")->required();
    CLI::App* save = package->add_subcommand("save", "Write a built-in preset's package");
    save->add_option("--preset", savePreset, "Preset id (see vmfx presets)")->required();
    save->add_option("FILE", savePath, "Package file to write")->required();
    save->add_flag("--force", force, "Replace an existing file");
    CLI::App* check = package->add_subcommand("check", "Validate a package");
    check->add_option("FILE", checkPath, "Package file")->required();

    CLI11_PARSE(app, argc, argv);

    if (presets->parsed())
        return vmfx::RunPresets();
    if (show->parsed())
        return vmfx::RunPackageShow(showPath);
    if (save->parsed())
        return vmfx::RunPackageSave(savePreset, savePath, force);
    if (check->parsed())
        return vmfx::RunPackageCheck(checkPath);
    if (render->parsed()) {
        // Fonts and painting for the sample title and the contact sheet; no display needed.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qInstallMessageHandler(QuietQtMessages);
        QGuiApplication gui(argc, argv);
        renderOptions.plugInPath = plugInPath;
        return vmfx::RunRender(renderOptions);
    }
    (void)info;
    return vmfx::RunInfo(plugInPath);
}

// vmfx: the command-line host. It loads VantorelMotionFX.hvp through the host kit exactly as
// an editor does and renders through RenderBegin, Render and RenderEnd.
#include "CommandDocs.h"
#include "CommandValues.h"
#include "InfoCommand.h"
#include "NearestNames.h"
#include "PackageCommand.h"
#include "PresetsCommand.h"
#include "RenderOptions.h"

#include "hostkit/PlugInLoader.h"

#include <CLI/CLI.hpp>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Shown as the footer of the top-level and render help and passed to the manual page. Codes 100 to
// 114 are the CLI11 parse-error codes that app.exit returns.
constexpr const char* kExitCodes =
    "Exit codes: 0 done; 1 failed (bad input, damaged package, render or write error, the\n"
    "message says which); 130 interrupted (Ctrl-C or SIGTERM; the frames written so far are\n"
    "kept); 100 to 114 the command line was not understood (104 a value of the wrong type,\n"
    "105 a value out of range, 106 a required option missing, 109 an unknown argument or\n"
    "command).";

// Qt warns when a console user has no runtime folder and then makes one itself; that is not
// news for a command-line render.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Only warnings that start with "QStandardPaths:" are dropped; every other message is printed
    // on stderr as it is.
    if (type == QtWarningMsg && message.startsWith("QStandardPaths:"))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Turns a strict reader into a CLI11 option callback; its message becomes the option's error.
template <class Reader, class... Out> auto Checked(Reader reader, Out&... out) {
    // The reader is called as reader(text, out..., error) and returns false on bad text. The
    // outputs are captured by reference, so they must outlive parsing. A thrown ValidationError is
    // reported by CLI11 with exit code 105.
    return [reader, &out...](const std::string& text) {
        std::string error;
        if (!reader(text, out..., error))
            throw CLI::ValidationError(error);
    };
}

// Each option writes straight into a field of o, so o must outlive app.parse.
void AddRenderOptions(CLI::App* render, vmfx::RenderOptions& o) {
    render->add_option("--preset", o.preset, "Preset id or name (see vmfx presets)")
        ->capture_default_str();
    render->add_option("--package", o.packageFile,
                       "Package file or JSON animation instead of a preset");
    render
        ->add_option("--set", o.settings,
                     "Change a static value for this render: LAYER.EFFECT.PARAM=VALUE, the "
                     "layer and effect by number from 1 (or the effect by name), the "
                     "parameter by label, e.g. 1.Move.X(px)=120; repeatable")
        ->allow_extra_args(false);
    render->add_flag("--allow-defaults", o.allowDefaults,
                     "Render a damaged package with the default record instead of failing");
    render->add_option("-i,--input", o.input,
                       "Clip with alpha: a PNG sequence pattern such as in/title_%04d.png, a "
                       "folder of PNGs (name order), one PNG held for every frame, or - for raw "
                       "RGBA frames on stdin (default: the built-in sample title)");
    render
        ->add_option("--start-number", o.startNumber,
                     "First picture number of a pattern (default: 0, or 1 when there is no "
                     "picture 0)")
        ->check(CLI::NonNegativeNumber);
    render
        ->add_option("-o,--output", o.outputDir,
                     "Output folder, or - for raw RGBA frames on stdout")
        ->capture_default_str();
    // The frame's bounds are left to ResolveRange, which gives its own messages; whether --first
    // or --last appeared is read after parsing.
    render->add_option("--first", o.firstFrame,
                       "First timeline frame to render (default 0); the input's first "
                       "picture goes to this frame");
    render->add_option("--last", o.lastFrame,
                       "Last timeline frame (default: one frame per picture of a sequence; "
                       "for a still, the animation's last key plus 10, at least 30 frames, "
                       "up to frame 100000)");
    render->add_option_function<std::string>(
        "-s,--size", Checked(vmfx::ParseFrameSize, o.width, o.height),
        "Frame size WIDTHxHEIGHT (default: the input's size; 1920x1080 for the sample title)");
    render->add_option_function<std::string>(
        "-r,--rate", Checked(vmfx::ParseFrameRate, o.rateNumerator, o.rateDenominator),
        "Frame rate: 25, 30000/1001, or a decimal such as 29.97 (= 30000/1001) (default 30)");
    render->add_option_function<std::string>(
        "--aspect", Checked(vmfx::ParseAspect, o.aspectNumerator, o.aspectDenominator),
        "Pixel aspect pair N:D (default 1:1)");
    render->add_option("--video-type", o.videoType, "progressive, interlaced-even, interlaced-odd")
        ->check(CLI::IsMember({"progressive", "interlaced-even", "interlaced-odd"}))
        ->capture_default_str();
    render->add_option("--divisor", o.divisor, "Resolution divisor 1, 2, 4, 8 or 16")
        ->check(CLI::IsMember({1, 2, 4, 8, 16}))
        ->capture_default_str();
    render->add_flag("--safe-color", o.safeColor, "Cut the result to studio-range colours");
    // 0 keeps the RenderOptions meaning of all cores; 256 is the upper bound.
    render->add_option("--threads", o.threads, "Render threads (default: all cores)")
        ->check(CLI::Range(0, 256));
    render->add_option("--video", o.video,
                       "Also write a video file with ffmpeg; .mov, .webm and .mkv keep alpha, "
                       ".mp4 drops it");
    render
        ->add_option("--sheet-step", o.sheetStep,
                     "Contact sheet of every n-th frame (fewer on long renders), 0: none")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    render->add_option_function<std::string>(
        "--progress",
        [&o](const std::string& text) {
            // Any text that ProgressStyleFromText does not accept is reported as this option's
            // error.
            if (!vmfx::ProgressStyleFromText(text, o.progress))
                throw CLI::ValidationError("--progress: \"" + text +
                                           "\" is not one of bar, plain, none, auto");
        },
        "Progress on stderr: bar, plain (a line every few seconds), none, or auto (bar on a "
        "terminal, plain elsewhere; the default)");
    render->add_flag("-y,--force", o.force,
                     "Replace a previous render: its frames, contact sheet and video");
}

// The command and subcommand names a mistyped word was probably meant to be.
void SuggestCommand(int argc, char** argv, const CLI::App& app) {
    // Collects the leading bare words, skipping --plugin and its value because it may come before
    // the command. It stops at the first other option, since the command was understood by then.
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--plugin") {
            ++i;
            continue;
        }
        if (arg.starts_with("-"))
            break; // options of a command: the command itself was understood
        words.push_back(arg);
    }
    // Walks the command tree word by word. For "package shwo", package matches, then "shwo" is not
    // among show, save, export, import and check, so DidYouMean's suggestion is printed. A word
    // below a command with no subcommands ends the walk silently.
    const CLI::App* level = &app;
    for (const std::string& word : words) {
        std::vector<std::string> names;
        const CLI::App* next = nullptr;
        for (const CLI::App* sub : level->get_subcommands({})) {
            names.push_back(sub->get_name());
            if (sub->get_name() == word)
                next = sub;
        }
        if (names.empty())
            return;
        if (!next) {
            std::fprintf(stderr, "vmfx: unknown command \"%s\"%s\n", word.c_str(),
                         vmfx::DidYouMean(word, names).c_str());
            return;
        }
        level = next;
    }
}
} // namespace

// Declares every command and option, parses once, writes the build's files when asked, then runs
// at most one command; with no command the info command runs.
int main(int argc, char** argv) {
    // Lines reach a pipe or a log as they are printed, not when the buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    CLI::App app{"vmfx - command-line host for the Vantorel Motion FX plug-in"};
    app.footer(kExitCodes);
    // VMFX_VERSION must be a string literal, as it is joined to "vmfx " at compile time.
    app.set_version_flag("--version", "vmfx " VMFX_VERSION);
    // The build writes the manual page and the completion script from these definitions.
    std::string manPagePath, completionPath;
    // An empty group hides both options from the help.
    app.add_option("--man-page", manPagePath)->group("");
    app.add_option("--bash-completion", completionPath)->group("");
    std::string plugInPath = hostkit::PlugInLoader::DefaultPlugInPath();
    app.add_option("--plugin", plugInPath, "Path of VantorelMotionFX.hvp")->capture_default_str();
    // Zero or one command; with none, the info command at the end runs.
    app.require_subcommand(0, 1);
    // Options a command does not know are passed up to the top level, so --plugin is accepted
    // after the command too.
    app.fallthrough(); // --plugin may follow the command too

    CLI::App* info = app.add_subcommand("info", "Load the plug-in and print its description");
    CLI::App* presets = app.add_subcommand("presets", "List the preset categories and presets");
    bool presetsJson = false;
    presets->add_flag("--json", presetsJson,
                      "As JSON: id, names in both languages, category, last key frame and length "
                      "in frames of each preset");

    vmfx::RenderOptions renderOptions;
    CLI::App* render = app.add_subcommand("render", "Render a clip through a preset or package");
    render->footer(kExitCodes);
    AddRenderOptions(render, renderOptions);

    CLI::App* package = app.add_subcommand("package", "Inspect and write parameter packages");
    package->require_subcommand(1);
    std::string showPath, savePath, checkPath, savePreset;
    // force is shared by save, export and import. package requires exactly one subcommand, so only
    // one of them sets it in a run.
    bool force = false, verbose = false;
    CLI::App* show = package->add_subcommand("show", "Print a package readably");
    show->add_option("FILE", showPath, "Package file or JSON animation")->required();
    bool showJson = false;
    show->add_flag("--json", showJson, "As a JSON animation (see vmfx package export)");
    CLI::App* save = package->add_subcommand("save", "Write a built-in preset's package");
    save->add_option("--preset", savePreset, "Preset id or name (see vmfx presets)")->required();
    save->add_option("FILE", savePath, "Package file to write")->required();
    save->add_flag("-y,--force", force, "Replace an existing file");
    std::string exportFrom, exportTo, importFrom, importTo;
    CLI::App* exportCommand =
        package->add_subcommand("export", "Write a package as a JSON animation");
    exportCommand->add_option("PACKAGE", exportFrom, "Package file")->required();
    exportCommand->add_option("JSON", exportTo, "JSON file to write")->required();
    exportCommand->add_flag("-y,--force", force, "Replace an existing file");
    CLI::App* importCommand =
        package->add_subcommand("import", "Write a JSON animation as a package");
    importCommand->add_option("JSON", importFrom, "JSON animation file")->required();
    importCommand->add_option("PACKAGE", importTo, "Package file to write")->required();
    importCommand->add_flag("-y,--force", force, "Replace an existing file");
    CLI::App* check = package->add_subcommand("check", "Validate a package");
    check->add_option("FILE", checkPath, "Package file")->required();
    check->add_flag("--verbose", verbose, "Also print the log lines of a failed read");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help, the version or the error and returns its code, 0 for help and
        // version.
        const int code = app.exit(e);
        // A suggestion is added only for an unknown argument (109) or a missing required one
        // (106), where a mistyped command name is the likely cause.
        if (code == static_cast<int>(CLI::ExitCodes::ExtrasError) ||
            code == static_cast<int>(CLI::ExitCodes::RequiredError))
            SuggestCommand(argc, argv, app);
        return code;
    }
    // When either path is given, the files are written and no command runs.
    if (!manPagePath.empty() || !completionPath.empty()) {
        const auto write = [](const std::string& path, const std::string& text) {
            std::FILE* file = std::fopen(path.c_str(), "w");
            const bool ok = file && std::fputs(text.c_str(), file) >= 0;
            // The file is closed whenever it was opened; the result is true only if both the write
            // and the close succeeded, and false when fopen failed.
            return (file ? std::fclose(file) == 0 : false) && ok;
        };
        if (!manPagePath.empty() &&
            !write(manPagePath, vmfx::ManPage(app, "vmfx " VMFX_VERSION, kExitCodes)))
            return 1;
        if (!completionPath.empty() && !write(completionPath, vmfx::BashCompletion(app)))
            return 1;
        return 0;
    }
    // The values themselves cannot tell "--first 0" from no --first, so whether each option
    // appeared comes from the parse count.
    renderOptions.firstGiven = render->count("--first") > 0;
    renderOptions.lastGiven = render->count("--last") > 0;

    // The commands exclude each other, so at most one of these branches matches.
    if (presets->parsed())
        return vmfx::RunPresets(presetsJson);
    if (show->parsed())
        return vmfx::RunPackageShow(showPath, showJson);
    if (save->parsed())
        return vmfx::RunPackageSave(savePreset, savePath, force);
    if (exportCommand->parsed())
        return vmfx::RunPackageExport(exportFrom, exportTo, force);
    if (importCommand->parsed())
        return vmfx::RunPackageImport(importFrom, importTo, force);
    if (check->parsed())
        return vmfx::RunPackageCheck(checkPath, verbose);
    if (render->parsed()) {
        // Fonts and painting for the sample title and the contact sheet; no display needed.
        // Qt sees only the program's name: vmfx's own options are not Qt's to take.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        qInstallMessageHandler(QuietQtMessages);
        // QGuiApplication keeps the argc and argv it is given, so these locals must live as long
        // as gui.
        int qtArgc = 1;
        char* qtArgv[] = {argv[0], nullptr};
        // gui lives until RunRender returns, which covers every Qt drawing call of the render.
        QGuiApplication gui(qtArgc, qtArgv);
        renderOptions.plugInPath = plugInPath;
        return vmfx::RunRender(renderOptions);
    }
    (void)info;
    // Reached both for info and when no command was given.
    return vmfx::RunInfo(plugInPath);
}

// vmfx: the command-line host. It loads VantorelMotionFX.hvp through the host kit exactly as
// an editor does.
#include "InfoCommand.h"
#include "PackageCommand.h"
#include "PresetsCommand.h"

#include "hostkit/PlugInLoader.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"vmfx - command-line host for the Vantorel Motion FX plug-in"};
    std::string plugInPath = hostkit::PlugInLoader::DefaultPlugInPath();
    app.add_option("--plugin", plugInPath, "Path of VantorelMotionFX.hvp")->capture_default_str();
    app.require_subcommand(0, 1);

    CLI::App* info = app.add_subcommand("info", "Load the plug-in and print its description");
    CLI::App* presets = app.add_subcommand("presets", "List the preset categories and presets");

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
    (void)info;
    return vmfx::RunInfo(plugInPath);
}

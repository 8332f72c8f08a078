// vmfx: the command-line host. It loads VantorelMotionFX.hvp through the host kit exactly as
// an editor does.
#include "InfoCommand.h"

#include "hostkit/PlugInLoader.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"vmfx - command-line host for the Vantorel Motion FX plug-in"};
    std::string plugInPath = hostkit::PlugInLoader::DefaultPlugInPath();
    app.add_option("--plugin", plugInPath, "Path of VantorelMotionFX.hvp")->capture_default_str();

    CLI::App* info = app.add_subcommand("info", "Load the plug-in and print its description");
    app.require_subcommand(0, 1);

    CLI11_PARSE(app, argc, argv);

    if (info->parsed() || app.get_subcommands().empty())
        return vmfx::RunInfo(plugInPath);
    return 0;
}

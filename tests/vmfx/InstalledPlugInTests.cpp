// A real install: the installer copies the packaged plug-in into an editor's registered
// folders, and a host then loads the installed copy and renders with it.
#include "VmfxProcess.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
const char* const kVersion8Key = "SOFTWARE\\Tallowfen\\KAVRO\\8.00\\Installation\\KAVRO";

TEST(InstalledPlugIn, InstallsFromThePackageLayoutAndRendersAFrame) {
    const fs::path bin = std::getenv("VMFX_BIN_DIR");
    const fs::path root = fs::temp_directory_path() / ("vmfx-install-" + std::to_string(getpid()));
    fs::remove_all(root);

    // The package as shipped: the installer with plugin/kavro8 beside it.
    const fs::path package = root / "package";
    fs::create_directories(package / "plugin/kavro8");
    fs::copy_file(bin / "KavroPluginInstaller", package / "KavroPluginInstaller");
    fs::copy_file(bin / "VantorelMotionFX.hvp", package / "plugin/kavro8/VantorelMotionFX.hvp");
    const bool withRuntime = fs::exists(bin / "libcudart.so.13");
    if (withRuntime)
        fs::copy_file(bin / "libcudart.so.13", package / "plugin/kavro8/libcudart.so.13");
    else
        fs::copy_file(bin / "VantorelMotionFX.hvp", package / "plugin/kavro8/libcudart.so.13");

    // The editor's folders, registered as an editor installation does.
    const fs::path editor = root / "editor";
    fs::create_directories(editor / "plugins");
    setenv("KAVRO_REGISTRY_ROOT", (root / "registry").c_str(), 1);
    ASSERT_TRUE(platform::RegistrySetValue(platform::RegistryView::k64Bit, kVersion8Key,
                                           "PlugInDir", (editor / "plugins").string()));
    ASSERT_TRUE(platform::RegistrySetValue(platform::RegistryView::k64Bit, kVersion8Key, "DestDir",
                                           editor.string()));

    const VmfxRun install = RunProgram((package / "KavroPluginInstaller").string(), {"-v", "8"});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    ASSERT_TRUE(fs::exists(editor / "plugins/VantorelMotionFX.hvp"));
    ASSERT_TRUE(fs::exists(editor / "libcudart.so.13"));
    ASSERT_TRUE(fs::exists(editor / "plugins/libcudart.so.13"));

    // No library path: the installed plug-in finds its runtime beside itself.
    setenv("LD_LIBRARY_PATH", "", 1);
    setenv("TMPDIR", root.c_str(), 1);
    const VmfxRun render =
        RunVmfx({"--plugin", (editor / "plugins/VantorelMotionFX.hvp").string(), "render",
                 "--preset", "1", "--size", "64x36", "--first", "8", "--last", "8", "--sheet-step",
                 "0", "-o", (root / "out").string()});
    EXPECT_EQ(render.exitCode, 0) << render.out << render.err;
    EXPECT_TRUE(fs::exists(root / "out/frame_0008.png"));
    EXPECT_NE(render.out.find("Rendered 1 frame in"), std::string::npos) << render.out;
    fs::remove_all(root);
}
} // namespace

// The shipped package and a real installation of it: the plug-in finds its runtime beside
// itself, loads where the installer put it, and an update never disturbs a process that has
// the old plug-in loaded.
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;

constexpr const char* kPlugIn = "VantorelMotionFX.hvp";
constexpr const char* kRuntime = "libcudart.so.13";
constexpr const char* kVersion8Key = "SOFTWARE\\Tallowfen\\KAVRO\\8.00\\Installation\\KAVRO";

fs::path BinDir() {
    const char* dir = std::getenv("VMFX_BIN_DIR");
    return dir && dir[0] ? fs::path(dir) : fs::path(VMFX_BIN_DIR);
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct DynamicEntries {
    std::vector<std::string> needed;
    std::vector<std::string> runPath;
    std::vector<std::string> rPath;
};

// The dynamic section of a 64-bit ELF file, read from its section headers.
bool ReadDynamicEntries(const fs::path& file, DynamicEntries& entries) {
    const std::string image = ReadFile(file);
    if (image.size() < sizeof(Elf64_Ehdr) || image.compare(0, SELFMAG, ELFMAG) != 0)
        return false;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    auto section = [&](std::size_t index, Elf64_Shdr& out) {
        const std::size_t at = header.e_shoff + index * sizeof(Elf64_Shdr);
        if (index >= header.e_shnum || at + sizeof out > image.size())
            return false;
        std::memcpy(&out, image.data() + at, sizeof out);
        return out.sh_offset + out.sh_size <= image.size();
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr dynamic{};
        Elf64_Shdr strings{};
        if (!section(i, dynamic) || dynamic.sh_type != SHT_DYNAMIC)
            continue;
        if (!section(dynamic.sh_link, strings))
            return false;
        auto text = [&](std::uint64_t offset) {
            return offset < strings.sh_size
                       ? std::string(image.c_str() + strings.sh_offset + offset)
                       : std::string();
        };
        for (std::size_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic.sh_size;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, image.data() + dynamic.sh_offset + at, sizeof entry);
            if (entry.d_tag == DT_NEEDED)
                entries.needed.push_back(text(entry.d_un.d_val));
            else if (entry.d_tag == DT_RUNPATH)
                entries.runPath.push_back(text(entry.d_un.d_val));
            else if (entry.d_tag == DT_RPATH)
                entries.rPath.push_back(text(entry.d_un.d_val));
        }
        return true;
    }
    return false;
}

TEST(PackageLayout, EveryPlugInLooksForLibrariesBesideItselfOnly) {
    const fs::path plugins = BinDir() / "plugin";
    ASSERT_TRUE(fs::is_directory(plugins)) << plugins;
    int checked = 0;
    for (const char* subFolder : {"kavro6", "kavro6_5", "kavro7", "kavro8", "kavro9"}) {
        SCOPED_TRACE(subFolder);
        const fs::path folder = plugins / subFolder;
        DynamicEntries entries;
        ASSERT_TRUE(ReadDynamicEntries(folder / kPlugIn, entries));
        EXPECT_EQ(entries.runPath, std::vector<std::string>{"$ORIGIN"});
        EXPECT_TRUE(entries.rPath.empty());
        // The runtime it was linked against travels with it.
        for (const std::string& needed : entries.needed) {
            if (needed.rfind("libcudart", 0) == 0) {
                EXPECT_EQ(needed, kRuntime);
                EXPECT_TRUE(fs::is_regular_file(folder / kRuntime));
            }
        }
        ++checked;
    }
    EXPECT_EQ(checked, 5);
}

struct Child {
    pid_t pid = -1;
    int in = -1;  // the child's standard input
    int out = -1; // the child's standard output
};

// Starts `program` with `environment` and pipes on its standard input and output.
Child Start(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<char*> argv;
    std::vector<std::string> argCopies = args;
    for (auto& arg : argCopies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopies = environment;
    std::vector<char*> envp;
    for (auto& entry : envCopies)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int toChild[2];
    int fromChild[2];
    Child child;
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        return child;
    child.pid = fork();
    if (child.pid == 0) {
        if (dup2(toChild[0], 0) < 0 || dup2(fromChild[1], 1) < 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    child.in = toChild[1];
    child.out = fromChild[0];
    return child;
}

// Reads one line (without its end) of the child's output; empty at its end.
std::string ReadLine(const Child& child) {
    std::string line;
    char c = 0;
    while (read(child.out, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// The exit code, or 128 + the signal that ended the child.
int Finish(Child& child) {
    close(child.in);
    close(child.out);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A package as shipped (the installer with plugin/kavro8 beside it) and an editor version 8
// registered with its two folders.
class Installation : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vmfx_package_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        source_ = root_ / "package/plugin/kavro8";
        fs::create_directories(source_);
        fs::copy_file(BinDir() / "KavroPluginInstaller", root_ / "package/KavroPluginInstaller");
        fs::copy_file(BinDir() / kPlugIn, source_ / kPlugIn);
        withRuntime_ = fs::exists(BinDir() / kRuntime);
        // Without the GPU build there is no runtime to ship; any file stands in for it.
        fs::copy_file(withRuntime_ ? BinDir() / kRuntime : BinDir() / kPlugIn, source_ / kRuntime);
        fs::create_directories(PlugInDir());
        fs::create_directories(DestDir());
        setenv("KAVRO_REGISTRY_ROOT", (root_ / "registry").c_str(), 1);
        ASSERT_TRUE(platform::RegistrySetValue(platform::RegistryView::k64Bit, kVersion8Key,
                                               "PlugInDir", PlugInDir().string()));
        ASSERT_TRUE(platform::RegistrySetValue(platform::RegistryView::k64Bit, kVersion8Key,
                                               "DestDir", DestDir().string()));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path PlugInDir() const { return root_ / "editor/plugins"; }
    fs::path DestDir() const { return root_ / "editor"; }

    int Install() {
        Child child = Start({(root_ / "package/KavroPluginInstaller").string(), "-v", "8"},
                            {"KAVRO_REGISTRY_ROOT=" + (root_ / "registry").string()});
        return Finish(child);
    }

    // The probe loads the installed plug-in in a process whose library path is empty.
    Child StartProbe(bool hold) {
        std::vector<std::string> args = {(BinDir() / "plugin_probe").string()};
        if (hold)
            args.push_back("--hold");
        args.push_back((PlugInDir() / kPlugIn).string());
        return Start(args, {"LD_LIBRARY_PATH=", "TMPDIR=" + root_.string()});
    }

    std::string ExpectedRuntimeLine() const {
        return "runtime=" + (withRuntime_ ? (PlugInDir() / kRuntime).string() : "none");
    }

    fs::path root_;
    fs::path source_;
    bool withRuntime_ = false;
};

TEST_F(Installation, TheInstalledPlugInLoadsWithItsOwnRuntimeAndNoLibraryPath) {
    ASSERT_EQ(Install(), 0);
    EXPECT_TRUE(fs::exists(DestDir() / kRuntime));
    Child probe = StartProbe(false);
    ASSERT_GT(probe.pid, 0);
    EXPECT_EQ(ReadLine(probe), ExpectedRuntimeLine());
    EXPECT_EQ(Finish(probe), 0);
}

TEST_F(Installation, AnUpdateLeavesARunningHostWithItsLoadedPlugIn) {
    ASSERT_EQ(Install(), 0);
    Child host = StartProbe(true);
    ASSERT_GT(host.pid, 0);
    EXPECT_EQ(ReadLine(host), ExpectedRuntimeLine());
    ASSERT_EQ(ReadLine(host), "ready");

    // The new release: trap instructions wherever the old code was, so that a host still
    // running from an overwritten file would stop at once.
    const auto size = fs::file_size(source_ / kPlugIn);
    std::ofstream(source_ / kPlugIn, std::ios::binary | std::ios::trunc)
        << std::string(size, '\xCC');
    EXPECT_EQ(Install(), 0);
    EXPECT_EQ(ReadFile(PlugInDir() / kPlugIn), std::string(size, '\xCC'));

    ASSERT_EQ(write(host.in, "go\n", 3), 3);
    EXPECT_EQ(ReadLine(host), "alive");
    EXPECT_EQ(Finish(host), 0);
}
} // namespace

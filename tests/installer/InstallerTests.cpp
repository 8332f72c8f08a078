// Runs the built installer as a child process against a registry and folders of its own.
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// The child receives this environment through execve, so it inherits the KAVRO_REGISTRY_ROOT that
// SetUp sets with setenv.
extern char** environ;

namespace {
namespace fs = std::filesystem;
using platform::RegistryView;

// Refused command lines must print exactly this to stdout, with no line end.
constexpr const char* kUsage = "Usage : KavroPluginInstaller.exe [-v 6|6_5|7|8|9]";
// Whenever any selected version fails, this is the final text on stderr, compared byte for byte.
constexpr const char* kInstallFailed =
    "Error!: プラグインのインストールに失敗しました。\n"
    "対象バージョンのKAVROがインストールされていることを確認してください。\n";
constexpr const char* kPlugIn = "VantorelMotionFX.hvp";
constexpr const char* kRuntime = "libcudart.so.13";

// name is both the -v value and the editor folder name, key and view locate the registry entry,
// and subFolder names the package folder that holds that version's files.
struct Version {
    const char* name;
    const char* key;
    RegistryView view;
    const char* subFolder;
};
// The tests refer to entries by index: 0 is "6", 1 is "6_5", 2 is "7", 3 is "8" and 4 is "9". The
// first two use the 32-bit view and the rest the 64-bit view.
const Version kVersions[] = {
    {"6", "SOFTWARE\\Merrowin\\KAVRO\\6.00\\Installation\\KAVRO", RegistryView::k32Bit, "kavro6"},
    {"6_5", "SOFTWARE\\Tallowfen\\KAVRO\\7.00\\Installation\\KAVRO", RegistryView::k32Bit,
     "kavro6_5"},
    {"7", "SOFTWARE\\Tallowfen\\KAVRO\\7.0\\Installation\\KAVRO", RegistryView::k64Bit, "kavro7"},
    {"8", "SOFTWARE\\Tallowfen\\KAVRO\\8.00\\Installation\\KAVRO", RegistryView::k64Bit, "kavro8"},
    {"9", "SOFTWARE\\Tallowfen\\KAVRO\\9.00\\Installation\\KAVRO", RegistryView::k64Bit, "kavro9"},
};

// A missing file yields an empty string, so Installed sees it as a content mismatch rather than an
// error.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& file, const std::string& content) {
    // Truncating matters when new content is shorter than the old, as in the read-only test, so no
    // old tail survives.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

struct RunResult {
    // The value stays -1 when fork fails or the child ends by a signal, because it is only set
    // when WIFEXITED holds.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A copy of the installer in a folder of its own, with a package of recognisable files next to
// it, a registry root and a pair of folders per editor version.
class InstallerRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A non-empty VMFX_BIN_DIR overrides the path compiled into the test.
        const char* binDir = std::getenv("VMFX_BIN_DIR");
        const fs::path built = binDir && binDir[0] ? fs::path(binDir) / "KavroPluginInstaller"
                                                   : fs::path(VMFX_INSTALLER_PATH);
        ASSERT_TRUE(fs::is_regular_file(built)) << built;
        std::string pattern = (fs::temp_directory_path() / "vmfx_installer_XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created folder's path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        tmp_ = pattern;
        package_ = tmp_ / "package";
        fs::create_directories(package_);
        installer_ = package_ / "KavroPluginInstaller";
        // The source folders below are created under package_/plugin, beside this copy, so the
        // installer runs next to its own package.
        fs::copy_file(built, installer_);
        for (const auto& version : kVersions) {
            const fs::path source = SourceFolder(version);
            fs::create_directories(source);
            // Contents name the version, for example "plug-in for 8", so Installed can tell which
            // source reached which folder.
            WriteFile(source / kPlugIn, std::string("plug-in for ") + version.name);
            WriteFile(source / kRuntime, std::string("runtime for ") + version.name);
        }
        // Each fixture gets its own registry folder, and overwrite flag 1 replaces the value left
        // by the previous fixture or table case.
        setenv("KAVRO_REGISTRY_ROOT", (tmp_ / "registry").c_str(), 1);
    }

    void TearDown() override {
        std::error_code ec;
        // Owner permissions are added before removal so that entries a test made read-only do not
        // block it. The error_code overloads keep cleanup from throwing.
        for (const auto& entry : fs::recursive_directory_iterator(tmp_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(tmp_, ec);
    }

    fs::path SourceFolder(const Version& version) const {
        return package_ / "plugin" / version.subFolder;
    }
    // Both folders sit under editors/<name>, so versions never share files. Neither exists until
    // Register creates it.
    fs::path PlugInDir(const Version& version) const {
        return tmp_ / "editors" / version.name / "plugins";
    }
    fs::path DestDir(const Version& version) const {
        return tmp_ / "editors" / version.name / "bin";
    }

    // Registers the editor version with both folders (created unless told otherwise).
    void Register(const Version& version, bool withDestDir = true) {
        fs::create_directories(PlugInDir(version));
        fs::create_directories(DestDir(version));
        ASSERT_TRUE(platform::RegistrySetValue(version.view, version.key, "PlugInDir",
                                               PlugInDir(version).string()));
        if (withDestDir) {
            ASSERT_TRUE(platform::RegistrySetValue(version.view, version.key, "DestDir",
                                                   DestDir(version).string()));
        }
    }

    // The plug-in with its runtime beside it, and the runtime in the destination folder too.
    bool Installed(const Version& version) const {
        const std::string runtime = std::string("runtime for ") + version.name;
        return ReadFile(PlugInDir(version) / kPlugIn) ==
                   std::string("plug-in for ") + version.name &&
               ReadFile(PlugInDir(version) / kRuntime) == runtime &&
               ReadFile(DestDir(version) / kRuntime) == runtime && NoTemporariesLeft(version);
    }
    // A missing plug-in folder also counts as untouched, because fs::exists returns false inside
    // it.
    bool Untouched(const Version& version) const {
        return !fs::exists(PlugInDir(version) / kPlugIn) &&
               !fs::exists(PlugInDir(version) / kRuntime) &&
               !fs::exists(DestDir(version) / kRuntime) && NoTemporariesLeft(version);
    }
    // Nothing but the installed files in the version's folders.
    bool NoTemporariesLeft(const Version& version) const {
        // The error_code overload makes a missing folder iterate nothing and count as clean.
        for (const fs::path& folder : {PlugInDir(version), DestDir(version)}) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(folder, ec)) {
                const std::string name = entry.path().filename().string();
                // Any other name, for example a leftover file from an interrupted replace, makes
                // the check fail.
                if (name != kPlugIn && name != kRuntime)
                    return false;
            }
        }
        return true;
    }

    // Runs the installer copy with the arguments. A root run can be made as an ordinary user,
    // for whom permission bits count; the test folders are handed over to that user first.
    RunResult Run(const std::vector<std::string>& args, bool asOrdinaryUser = false) {
        std::vector<char*> argv;
        std::string program = installer_.string();
        argv.push_back(program.data());
        // argv points into these copies' buffers, which stay alive until execve, because args is
        // const.
        std::vector<std::string> copies = args;
        for (auto& arg : copies)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        // Without root the run already has ordinary permissions, so nothing is handed over.
        const bool dropRoot = asOrdinaryUser && geteuid() == 0;
        if (dropRoot) {
            // Every entry is handed over so the dropped user can write in the folders. lchown
            // changes a symlink itself rather than its target.
            Chown(tmp_, kNobody);
            for (const auto& entry : fs::recursive_directory_iterator(tmp_))
                Chown(entry.path(), kNobody);
        }
        const std::string outFile = (tmp_ / "stdout").string();
        const std::string errFile = (tmp_ / "stderr").string();
        RunResult result;
        const pid_t pid = fork();
        EXPECT_GE(pid, 0) << std::strerror(errno);
        if (pid < 0)
            return result;
        // In the child, exit code 126 marks a failed redirection or identity change and 127 a
        // failed exec, so neither can be mistaken for the installer's 0 or 1. _exit skips the test
        // framework's exit handlers.
        if (pid == 0) {
            const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
                _exit(126);
            // Groups are dropped first and the user id last, because after setuid the process may
            // no longer change its groups.
            if (dropRoot &&
                (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                _exit(126);
            execve(program.c_str(), argv.data(), environ);
            _exit(127);
        }
        int status = 0;
        // waitpid is retried when a signal interrupts it, so the status is always read for this
        // child.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        // The capture files lie at tmp_'s top level, outside the version folders that
        // NoTemporariesLeft inspects.
        result.out = ReadFile(outFile);
        result.err = ReadFile(errFile);
        return result;
    }

    // This one id serves as both user and group in Chown and in setgid/setuid.
    static constexpr uid_t kNobody = 65534;
    static void Chown(const fs::path& path, uid_t id) {
        ASSERT_EQ(lchown(path.c_str(), id, static_cast<gid_t>(id)), 0) << path;
    }

    fs::path tmp_;
    fs::path package_;
    fs::path installer_;
};

// For example, {"-v", "8"} gives "[-v][8]". An empty argument gives "[]", which stays distinct
// from "(no arguments)".
std::string Describe(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& arg : args)
        text += "[" + arg + "]";
    return text.empty() ? "(no arguments)" : text;
}

// registered and installed hold kVersions indexes, and exitCode is the expected status.
struct SelectionCase {
    std::vector<std::string> args;
    std::set<int> registered;
    std::set<int> installed;
    int exitCode;
};

TEST_F(InstallerRun, InstallsTheVersionsTheCommandLineSelects) {
    // Trace of {{"-v","6","-v","9"},{4},{4},1}: version 6 is named but not registered, so it
    // fails; 9 is still installed; the exit code is 1.
    const SelectionCase cases[] = {
        // Without a list every version but "6" is tried; one success is enough.
        {{}, {3}, {3}, 0},
        {{}, {0, 4}, {4}, 0},
        {{}, {0, 1, 2, 3, 4}, {1, 2, 3, 4}, 0},
        {{}, {0}, {}, 1},
        {{}, {}, {}, 1},
        // A lone "-v" and unknown values leave the list empty: the same as no arguments.
        {{"-v"}, {0, 3}, {3}, 0},
        {{"-v", "10"}, {0, 3}, {3}, 0},
        {{"-v", "10", "-v"}, {0, 3}, {3}, 0},
        // Named versions: each must succeed; a failure does not stop the others.
        {{"-v", "6", "-v", "9"}, {4}, {4}, 1},
        {{"-v", "6"}, {0, 3}, {0}, 0},
        {{"-v", "9", "-v", "6_5"}, {1, 4}, {1, 4}, 0},
        {{"-v", "8", "-v", "8", "-v"}, {3, 4}, {3}, 0},
        {{"-v", "10", "-v", "7"}, {2, 3}, {2}, 0},
        {{"-v", "6_5", "-v", "7"}, {2}, {2}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Describe(c.args));
        // The fixture is built once per TEST_F, so each case resets the temporary folder and
        // registry by hand.
        TearDown();
        SetUp();
        for (int index : c.registered)
            Register(kVersions[index]);
        const RunResult result = Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, "");
        // No copy fails in these cases, so a failure prints only the overall message.
        EXPECT_EQ(result.err, c.exitCode == 0 ? "" : kInstallFailed);
        // All five versions are checked both ways, so an install into an unselected version also
        // fails the case.
        for (int index = 0; index < 5; ++index) {
            const bool expected = c.installed.count(index) != 0;
            EXPECT_EQ(Installed(kVersions[index]), expected) << kVersions[index].name;
            EXPECT_EQ(Untouched(kVersions[index]), !expected) << kVersions[index].name;
        }
    }
}

TEST_F(InstallerRun, RefusedCommandLinesPrintTheUsageAndInstallNothing) {
    // The cases are an unknown flag, a bare value, the wrong case, the joined form, a trailing
    // unknown flag, an extra value and an empty argument.
    const std::vector<std::string> refused[] = {
        {"-x", "6"}, {"6"}, {"-V", "8"}, {"-v8"}, {"-v", "8", "-x"}, {"-v", "8", "9"}, {""},
    };
    // Registering every version makes any install attempt visible in the Untouched checks.
    for (int index = 0; index < 5; ++index)
        Register(kVersions[index]);
    for (const auto& args : refused) {
        SCOPED_TRACE(Describe(args));
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, kUsage); // no line end
        EXPECT_EQ(result.err, "");
        for (const auto& version : kVersions)
            EXPECT_TRUE(Untouched(version)) << version.name;
    }
}

TEST_F(InstallerRun, ReadOnlyFilesInPlaceAreReplacedAndCopiesStayWritable) {
    const Version& v8 = kVersions[3];
    Register(v8);
    const fs::path plugIn = PlugInDir(v8) / kPlugIn;
    const fs::path runtime = DestDir(v8) / kRuntime;
    WriteFile(plugIn, "old plug-in, longer than the new one");
    WriteFile(runtime, "old runtime");
    // The old plug-in is longer than the new one, so a partial overwrite would leave its tail
    // behind.
    fs::permissions(plugIn, fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(runtime, fs::perms::owner_read);
    // A read-only source must not leave a read-only copy behind.
    fs::permissions(SourceFolder(v8) / kPlugIn, fs::perms::owner_read | fs::perms::others_read);

    // As an ordinary user, so that the read-only files really resist a plain overwrite.
    const RunResult result = Run({"-v", "8"}, /*asOrdinaryUser=*/true);
    // Streaming result.err shows the installer's own message when the run fails.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Installed(v8));
    for (const auto& file : {plugIn, runtime})
        EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none) << file;
}

TEST_F(InstallerRun, AFailedPlugInCopySkipsTheRuntimeAndNamesBothPaths) {
    const Version& v8 = kVersions[3];
    const Version& v9 = kVersions[4];
    Register(v8);
    Register(v9);
    // Version 8's package lacks the plug-in; version 9's destination is taken by a folder,
    // which fails the copy even for a user who may write anywhere.
    fs::remove(SourceFolder(v8) / kPlugIn);
    // A folder named like the plug-in blocks the copy whatever the user's rights.
    fs::create_directory(PlugInDir(v9) / kPlugIn);

    const RunResult result = Run({"-v", "8", "-v", "9"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(fs::exists(DestDir(v8) / kRuntime));
    EXPECT_FALSE(fs::exists(DestDir(v9) / kRuntime));
    const std::string source8 = (SourceFolder(v8) / kPlugIn).string();
    const std::string dest8 = (PlugInDir(v8) / kPlugIn).string();
    const std::string expected8 = std::string("error: コピーに失敗しました。(Mes:") +
                                  std::strerror(ENOENT) + "\nSrc:" + source8 + "\nDst:" + dest8 +
                                  ")\n";
    // Position 0 requires version 8's message to open stderr, ahead of version 9's.
    EXPECT_EQ(result.err.find(expected8), 0u) << result.err;
    const std::string dest9 = (PlugInDir(v9) / kPlugIn).string();
    EXPECT_NE(result.err.find("\nDst:" + dest9 + ")\n"), std::string::npos) << result.err;
    // Two copy messages, then the overall one.
    const std::size_t tail = result.err.size() - std::strlen(kInstallFailed);
    EXPECT_EQ(result.err.substr(tail), kInstallFailed);
}

TEST_F(InstallerRun, AFailedRuntimeCopyLeavesTheOldInstallationWhole) {
    const Version& v7 = kVersions[2];
    Register(v7);
    WriteFile(PlugInDir(v7) / kPlugIn, "old plug-in");
    WriteFile(PlugInDir(v7) / kRuntime, "old runtime");
    // Without a destination folder the runtime copy fails, and the plug-in folder must then still
    // hold only its old files.
    fs::remove(DestDir(v7));

    const RunResult result = Run({"-v", "7"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(ReadFile(PlugInDir(v7) / kPlugIn), "old plug-in");
    EXPECT_EQ(ReadFile(PlugInDir(v7) / kRuntime), "old runtime");
    // Exactly two entries means no staged copy was left beside the old files.
    EXPECT_EQ(std::distance(fs::directory_iterator(PlugInDir(v7)), fs::directory_iterator()), 2);
    EXPECT_NE(result.err.find("\nDst:" + (DestDir(v7) / kRuntime).string() + ")"),
              std::string::npos)
        << result.err;
}

TEST_F(InstallerRun, ALinkAtTheDestinationIsReplacedNotWrittenThrough) {
    const Version& v8 = kVersions[3];
    Register(v8);
    const fs::path victim = tmp_ / "victim";
    WriteFile(victim, "precious");
    // Both links lead to victim, so writing through either would change its contents.
    fs::create_symlink(victim, PlugInDir(v8) / kPlugIn);
    fs::create_hard_link(victim, DestDir(v8) / kRuntime);

    const RunResult result = Run({"-v", "8"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Installed(v8));
    EXPECT_FALSE(fs::is_symlink(PlugInDir(v8) / kPlugIn));
    // victim keeps its contents only if both links were replaced rather than opened for writing.
    EXPECT_EQ(ReadFile(victim), "precious");
}

TEST_F(InstallerRun, AnUpdateLeavesTheOldFileToWhoeverHasItOpen) {
    const Version& v8 = kVersions[3];
    Register(v8);
    ASSERT_EQ(Run({"-v", "8"}).exitCode, 0);
    // A reader of the installed plug-in, as a host that has it mapped.
    std::ifstream held(PlugInDir(v8) / kPlugIn, std::ios::binary);
    // The new contents are much longer than "plug-in for 8", so an in-place write would show
    // through the held stream.
    WriteFile(SourceFolder(v8) / kPlugIn, std::string(100000, 'n'));

    const RunResult result = Run({"-v", "8"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(PlugInDir(v8) / kPlugIn), std::string(100000, 'n'));
    // The held stream still reads the old text only if the update put a new file under the name.
    const std::string stillSeen(std::istreambuf_iterator<char>(held), {});
    EXPECT_EQ(stillSeen, "plug-in for 8");
}

TEST_F(InstallerRun, AFullDiskKeepsTheOldPlugInAndSaysSo) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const Version& v8 = kVersions[3];
    Register(v8);
    const fs::path plugIns = PlugInDir(v8);
    // A 256k tmpfs over the plug-in folder cannot take the 1 << 20 = 1048576-byte source, so the
    // copy runs out of space.
    if (mount("vmfx-full", plugIns.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // The destructor detaches the mount on every way out of the test, including failed assertions,
    // before TearDown removes the folders.
    struct Unmount {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{plugIns};
    WriteFile(plugIns / kPlugIn, "old plug-in");
    WriteFile(plugIns / kRuntime, "old runtime");
    WriteFile(SourceFolder(v8) / kPlugIn, std::string(1 << 20, 'n'));

    const RunResult result = Run({"-v", "8"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(ReadFile(plugIns / kPlugIn), "old plug-in");
    EXPECT_EQ(ReadFile(plugIns / kRuntime), "old runtime");
    EXPECT_EQ(std::distance(fs::directory_iterator(plugIns), fs::directory_iterator()), 2);
    // After the plug-in copy fails, the runtime is not copied to the destination either.
    EXPECT_FALSE(fs::exists(DestDir(v8) / kRuntime));
    const std::string expected =
        std::string("error: コピーに失敗しました。(Mes:") +
        "No space left on device\nSrc:" + (SourceFolder(v8) / kPlugIn).string() +
        "\nDst:" + (plugIns / kPlugIn).string() + ")\n";
    // stderr must hold exactly one copy message followed by the overall message.
    EXPECT_EQ(result.err, expected + kInstallFailed);
}

TEST_F(InstallerRun, AVersionWithoutItsFoldersIsLeftAlone) {
    const Version& v8 = kVersions[3];
    const Version& v9 = kVersions[4];
    // Recording this first lets the test check that a missing DestDir does not send the runtime to
    // the root folder.
    const bool runtimeInRoot = fs::exists(fs::path("/") / kRuntime);
    // Version 8 names no destination folder, version 9 no plug-in folder.
    Register(v8, /*withDestDir=*/false);
    Register(v9);
    // The value is deleted after Register, so version 9's folders exist but its registry entry
    // lacks PlugInDir.
    ASSERT_TRUE(platform::RegistryDeleteValue(v9.view, v9.key, "PlugInDir"));

    const RunResult result = Run({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Untouched(v8));
    EXPECT_TRUE(Untouched(v9));
    EXPECT_EQ(fs::exists(fs::path("/") / kRuntime), runtimeInRoot);
    // Only version 8's missing DestDir produces a message of its own. Unregistered versions and
    // version 9 add nothing before the overall message.
    EXPECT_EQ(result.err, std::string("error: ランタイムのコピー先フォルダ(DestDir)が登録されていま"
                                      "せん。(Key:") +
                              v8.key + ")\n" + kInstallFailed);
}

TEST_F(InstallerRun, LongFolderNamesAreReadWhole) {
    const Version& v9 = kVersions[4];
    const fs::path plugIns = tmp_ / std::string(120, 'p') / std::string(120, 'q') / "plugins";
    const fs::path dest = tmp_ / std::string(200, 'd') / std::string(100, 'e');
    fs::create_directories(plugIns);
    fs::create_directories(dest);
    // The 120-character parts push the plug-in path past the checked length of 260.
    ASSERT_GT(plugIns.string().size(), 260u);
    // The values are set directly because these folders lie outside editors/<name>, where Register
    // would put them.
    ASSERT_TRUE(platform::RegistrySetValue(v9.view, v9.key, "DestDir", dest.string()));
    ASSERT_TRUE(platform::RegistrySetValue(v9.view, v9.key, "PlugInDir", plugIns.string()));

    const RunResult result = Run({"-v", "9"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(plugIns / kPlugIn), "plug-in for 9");
    EXPECT_EQ(ReadFile(dest / kRuntime), "runtime for 9");
}

TEST_F(InstallerRun, KeysAreReadInTheirOwnViewOnly) {
    // Version 8 registered in the 32-bit view and version 6_5 in the 64-bit one: neither counts.
    const Version& v8 = kVersions[3];
    const Version& v65 = kVersions[1];
    // The copies keep the right key but use the other view, so each registration lands where its
    // version is not read.
    Version wrong8 = v8;
    wrong8.view = RegistryView::k32Bit;
    Version wrong65 = v65;
    wrong65.view = RegistryView::k64Bit;
    Register(wrong8);
    Register(wrong65);

    // With no arguments every version but "6" is tried, none is found in its own view, and the run
    // exits with 1.
    const RunResult result = Run({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Untouched(v8));
    EXPECT_TRUE(Untouched(v65));
}
} // namespace

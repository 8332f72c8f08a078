/*
 * Runs the vmfx command-line tool as a child process through RunVmfx and checks its exit codes,
 * messages and written files for render, package save/show/check/export/import, presets, and the
 * generated manual page and bash completion. The Vmfx fixture gives each test its own folder named
 * by process id, clears it before and after, and points TMPDIR at it so the child's log stays
 * there. Tests build inputs in that folder through Path, run the tool, then read its stdout,
 * stderr or output PNGs. Each rejected input in these cases is expected to end with exit code 1
 * and a message on stderr.
 */
#include "VmfxProcess.h"

#include "hostkit/Png.h"

#include <QImage>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
class Vmfx : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test processes apart, and remove_all clears anything
        // left by an earlier run that did not reach TearDown.
        dir_ = fs::temp_directory_path() / ("vmfx-cli-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("TMPDIR", dir_.c_str(), 1); // the child's log stays here
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // A small RGBA picture: an opaque square on transparency, or fully opaque without alpha.
    void WritePicture(const std::string& path, int w, int h) const {
        hostkit::RgbaImage image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = image.Pixel(x, y);
                // The inequalities are strict, so for 32x16 the opaque square covers x 9 to 23 and
                // y 5 to 11. The x*4 green ramp fits a byte only while x stays at 63 or below.
                const bool inside = x > w / 4 && x < 3 * w / 4 && y > h / 4 && y < 3 * h / 4;
                p[0] = 250;
                p[1] = static_cast<std::uint8_t>(x * 4);
                p[2] = 40;
                p[3] = inside ? 255 : 0;
            }
        std::string error;
        ASSERT_TRUE(hostkit::WritePng(path, image, error)) << error;
    }

    fs::path dir_;
};

TEST_F(Vmfx, BadInputFailsWithItsMessage) {
    WritePicture(Path("small_0000.png"), 32, 16);
    // Format_RGB888 is saved without an alpha channel, which is what the "has no alpha channel"
    // case needs.
    QImage opaque(32, 16, QImage::Format_RGB888);
    opaque.fill(Qt::red);
    ASSERT_TRUE(opaque.save(QString::fromStdString(Path("rgb_0000.png")), "PNG"));
    // An empty file, so that showing it fails as a damaged package.
    std::ofstream(Path("empty.pck"), std::ios::binary) << "";

    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"render", "--size", "33x16", "-o", Path("o1")}, "width must be even"},
        {{"render", "--preset", "no such preset", "-o", Path("o2")}, "unknown preset"},
        {{"render", "--preset", "0", "-o", Path("o2")}, "unknown preset"}, // a category
        {{"render", "--input", Path("missing_%04d.png"), "-o", Path("o3")}, "no file matches"},
        {{"render", "--input", Path("small_%04d.png"), "--size", "64x32", "-o", Path("o4")},
         "the render is 64 x 32"},
        {{"render", "--input", Path("rgb_%04d.png"), "--size", "32x16", "-o", Path("o6")},
         "has no alpha channel"},
        {{"render", "--package", Path("nothing.pck"), "-o", Path("o5")}, "no such file"},
        {{"package", "show", Path("empty.pck")}, "damaged package"},
        {{"package", "save", "--preset", "0", Path("x.pck")}, "unknown preset \"0\""},
    };
    // Every case must fail with exit code 1 and carry its message somewhere on stderr. The first
    // argument and the expected message label any failure.
    for (const Case& c : cases) {
        const VmfxRun run = RunVmfx(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args[0] << " " << c.message << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(Vmfx, PackageRoundTripSaveShowCheckAndRender) {
    const std::string package = Path("preset1.pck");
    VmfxRun run = RunVmfx({"package", "save", "--preset", "1", package});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The saved package for preset 1 must be exactly 210 bytes.
    EXPECT_EQ(fs::file_size(package), 210u);

    // Nothing is overwritten without --force.
    run = RunVmfx({"package", "save", "--preset", "2", package});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("already exists"), std::string::npos);

    run = RunVmfx({"package", "show", package});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // show prints the effect with its id, key values with three decimals and their interpolation,
    // and the last key frame.
    EXPECT_NE(run.out.find("Move (id 1)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-3000.000 Bezier"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Last key frame: 9"), std::string::npos) << run.out;

    run = RunVmfx({"package", "check", package});
    EXPECT_EQ(run.exitCode, 0) << run.err;

    // A damaged copy: check names the failed steps from the log.
    {
        std::ifstream in(package, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The first 40 bytes of a valid package, so unpacking fails part way.
        std::ofstream(Path("cut.pck"), std::ios::binary) << bytes.substr(0, 40);
    }
    run = RunVmfx({"package", "check", "--verbose", Path("cut.pck")});
    EXPECT_EQ(run.exitCode, 1);
    // With --verbose, check prints the steps from the child's log, including the failed unpack
    // step.
    EXPECT_NE(run.out.find("@VFPrm:UnPack NG"), std::string::npos) << run.out;
}

TEST_F(Vmfx, JsonAnimationExportImportAndRender) {
    const std::string package = Path("p5.pck"), json = Path("p5.json");
    ASSERT_EQ(RunVmfx({"package", "save", "--preset", "5", package}).exitCode, 0);
    VmfxRun run = RunVmfx({"package", "export", package, json});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = RunVmfx({"package", "import", json, Path("back.pck")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(RunVmfx({"package", "export", Path("back.pck"), Path("again.json")}).exitCode, 0);
    const auto text = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // Exporting, importing and exporting again gives the same text, so the JSON form is stable
    // through a package.
    EXPECT_EQ(text(Path("again.json")), text(json));
    EXPECT_NE(text(json).find("\"effect\": \"Move\""), std::string::npos);
    run = RunVmfx({"package", "show", "--json", package});
    // show --json prints exactly what export writes to a file.
    EXPECT_EQ(run.out, text(json));

    // A document with an error names its place and writes nothing.
    std::ofstream(Path("bad.json"))
        << R"j({"layers": [{"effects": [{"effect": "Opacity", "params": {"Opacity(%)": 120}}]}]})j";
    run = RunVmfx({"package", "import", Path("bad.json"), Path("bad.pck")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("layers[0].effects[0].params[\"Opacity(%)\"]: out of range; allowed: "
                           "a number from 0 to 100"),
              std::string::npos)
        << run.err;
    // A failed import must not leave a partial output file behind.
    EXPECT_FALSE(fs::exists(Path("bad.pck")));
    // render reads the same JSON and rejects it with the same range check.
    run = RunVmfx({"render", "--package", Path("bad.json"), "-s", "64x36", "--last", "0", "-o",
                   Path("badout")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("out of range"), std::string::npos) << run.err;

    // --package takes the JSON form, recognised by its content whatever the name.
    fs::copy_file(json, Path("animation.txt"));
    // A .txt name still works because --package recognises the JSON form by its content.
    run = RunVmfx({"render", "--package", Path("animation.txt"), "-s", "64x36", "--last", "2", "-o",
                   Path("out"), "--sheet-step", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(Path("out/frame_0002.png")));
}

// The hand-written animation the README shows renders as it says: nothing at frame 0, the
// title fully there at frame 20.
TEST_F(Vmfx, ReadmeAnimationRendersAsDescribed) {
    // Every line read so far is kept. The line holding the format member starts the document, and
    // the line before it is taken as the opening brace. Copying stops at a line of exactly six
    // spaces and a closing brace, so the extraction depends on the README's indentation.
    std::ifstream readme(VMFX_SOURCE_DIR "/README.md");
    std::string line, json;
    bool inside = false;
    std::vector<std::string> block;
    while (std::getline(readme, line)) {
        block.push_back(line);
        if (line.find("\"format\": \"vmfx-animation\"") != std::string::npos && block.size() > 1) {
            inside = true;
            json = block[block.size() - 2] + "\n";
        }
        if (inside) {
            json += line + "\n";
            if (line == "      }")
                break;
        }
    }
    // Fails if the README has no such block.
    ASSERT_TRUE(inside);
    std::ofstream(Path("slide-in.json")) << json;
    const VmfxRun run = RunVmfx({"render", "--package", Path("slide-in.json"), "-s", "480x270",
                                 "--last", "25", "-o", Path("slide"), "--sheet-step", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err << json;
    // Counts pixels whose alpha is exactly 255, so partly faded pixels do not count.
    const auto opaquePixels = [&](const char* name) {
        hostkit::RgbaImage image;
        std::string error;
        EXPECT_TRUE(hostkit::ReadPng(Path(name), image, error)) << error;
        int count = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                count += image.Pixel(x, y)[3] == 255;
        return count;
    };
    EXPECT_EQ(opaquePixels("slide/frame_0000.png"), 0);
    // More than 1000 fully opaque pixels at frame 20 means the title is fully there.
    EXPECT_GT(opaquePixels("slide/frame_0020.png"), 1000);
}

TEST_F(Vmfx, DamagedPackageRendersWithDefaultRecordAndSaysSo) {
    // An 11-byte file that cannot be unpacked as a package.
    std::ofstream(Path("bad.pck"), std::ios::binary) << std::string("\x01\x00\x01\x00garbage", 11);
    // --allow-defaults lets render go on with the default record, and a warning is expected on
    // stderr.
    const VmfxRun run = RunVmfx({"render", "--package", Path("bad.pck"), "--allow-defaults",
                                 "--size", "64x36", "--last", "1", "-o", Path("out")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("uses the default record"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(Path("out/frame_0001.png")));
    // The contact sheet is written too, because this run leaves out --sheet-step.
    EXPECT_TRUE(fs::exists(Path("out/contact_sheet.png")));

    // A second render into the same folder refuses to overwrite, then replaces with --force.
    VmfxRun again = RunVmfx({"render", "--package", Path("bad.pck"), "--allow-defaults", "--size",
                             "64x36", "--last", "1", "-o", Path("out")});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already exists"), std::string::npos);
    again = RunVmfx({"render", "--package", Path("bad.pck"), "--allow-defaults", "--size", "64x36",
                     "--last", "1", "-o", Path("out"), "--force"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // --last 1 starting from frame 0 gives two frames.
    EXPECT_NE(again.out.find("Rendered 2 frames"), std::string::npos) << again.out;
}

// The manual page and the completion come from the option definitions themselves.
TEST_F(Vmfx, ManualPageAndCompletionFollowTheOptions) {
    // Both files are generated in a single run.
    VmfxRun run = RunVmfx({"--man-page", Path("vmfx.1"), "--bash-completion", Path("vmfx.bash")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream man(Path("vmfx.1"));
    const std::string page((std::istreambuf_iterator<char>(man)), {});
    EXPECT_TRUE(page.starts_with(".TH VMFX 1")) << page.substr(0, 80);
    // The page escapes hyphens as \-, so the long option appears in that form.
    EXPECT_NE(page.find("\\-\\-start\\-number"), std::string::npos);
    EXPECT_NE(page.find(".SS \"vmfx package save\""), std::string::npos);
    EXPECT_NE(page.find(".SH EXIT STATUS"), std::string::npos);

    // Sources the generated script and sets COMP_WORDS and COMP_CWORD as bash would. It then calls
    // _vmfx and prints each COMPREPLY entry on its own line, so one match reads as a single word
    // followed by a newline.
    const auto complete = [&](const std::string& words, int current) {
        return RunProgram("/bin/bash",
                          {"-c", "source '" + Path("vmfx.bash") + "'; COMP_WORDS=(" + words +
                                     "); COMP_CWORD=" + std::to_string(current) +
                                     "; _vmfx; printf '%s\\n' \"${COMPREPLY[@]}\""})
            .out;
    };
    EXPECT_EQ(complete("vmfx render --start", 2), "--start-number\n");
    // The global --plugin and its value are skipped, so "ren" at word 3 is completed as a
    // subcommand.
    EXPECT_EQ(complete("vmfx --plugin x.hvp ren", 3), "render\n");
    EXPECT_NE(complete("vmfx package save --", 3).find("--preset\n"), std::string::npos);
}

TEST_F(Vmfx, PresetsListsCategoriesWithIds) {
    const VmfxRun run = RunVmfx({"presets"});
    ASSERT_EQ(run.exitCode, 0);
    // Ids are right-aligned in a four-character column, followed by two spaces and the name.
    EXPECT_NE(run.out.find("   1  Frame in from left\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("   5  Frame in from left + Brake\n"), std::string::npos);

    // The same list for scripts, parsed back.
    const VmfxRun json = RunVmfx({"presets", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // parse throws on invalid output, which fails the test.
    const nlohmann::json list = nlohmann::json::parse(json.out);
    ASSERT_TRUE(list.is_array());
    // The same 42 presets that the preset table test counts.
    EXPECT_EQ(list.size(), 42u);
    const auto brake = std::find_if(list.begin(), list.end(),
                                    [](const nlohmann::json& p) { return p.at("id") == 5; });
    ASSERT_NE(brake, list.end());
    EXPECT_EQ(brake->at("name"), "Frame in from left + Brake");
    EXPECT_EQ(brake->at("category"), "Frame in");
    // For this preset, length is 20 and the last key frame is 19.
    EXPECT_EQ(brake->at("lastKeyFrame"), 19);
    EXPECT_EQ(brake->at("length"), 20);
    EXPECT_FALSE(brake->at("nameJapanese").get<std::string>().empty());
}
} // namespace

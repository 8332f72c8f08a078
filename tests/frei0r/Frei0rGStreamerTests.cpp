// This test program passes for GStreamer (it exports gst_init, which is how the adapter knows
// its host) and hands over string parameters as GStreamer's frei0r element does: a pointer to
// each value right after construction, the char* itself when a property changes later.
#include "Frei0rTestSupport.h"
#include "LoadedAdapter.h"

#include "tests/support/LogFolder.h"

#include <gtest/gtest.h>

extern "C" __attribute__((visibility("default"))) void gst_init(int*, char***) {}

namespace {
using frei0rtest::ClipFrame;

// GStreamer's cache of one property value, as it passes it at construction.
union PropertyValue {
    double number;
    char* text;
};

TEST(Frei0rGStreamer, TakesStringsAsTheElementPassesThem) {
    testsupport::LogFolder log("frei0r-gst");
    frei0rtest::LoadedAdapter a(frei0rtest::AdapterPath());
    ASSERT_TRUE(a.Complete());
    const hostkit::RgbaImage in = ClipFrame(64, 36, 1);
    std::string values[] = {"Wave", "", "0", "30", "progressive", "1", "auto"};
    const auto construct = [&] {
        f0r_instance_t instance = a.construct(64, 36);
        PropertyValue cache[7];
        for (int i = 0; i < 7; ++i) {
            if (i == 2)
                cache[i].number = 0.0;
            else
                cache[i].text = values[i].data();
            a.setParam(instance, &cache[i], i);
        }
        return instance;
    };
    const auto render = [&](const std::string& preset) {
        values[0] = preset;
        f0r_instance_t instance = construct();
        hostkit::RgbaImage out = a.Render(instance, 2.0 / 30, in);
        a.destruct(instance);
        return out;
    };
    const hostkit::RgbaImage wave = render("Wave");
    const hostkit::RgbaImage shake = render("Shake");
    ASSERT_NE(wave.pixels, shake.pixels);

    // A property set on the live instance, before and after its first frame.
    f0r_instance_t instance = construct();
    char shakeText[] = "Shake";
    a.setParam(instance, shakeText, 0);
    EXPECT_EQ(a.Render(instance, 2.0 / 30, in).pixels, shake.pixels);
    char waveText[] = "Wave";
    a.setParam(instance, waveText, 0);
    EXPECT_EQ(a.Render(instance, 2.0 / 30, in).pixels, wave.pixels);
    const char* now = nullptr;
    a.getParam(instance, &now, 0);
    EXPECT_STREQ(now, "Wave");
    a.destruct(instance);
}
} // namespace

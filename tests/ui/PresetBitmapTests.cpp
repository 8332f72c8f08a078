// The preset thumbnails compiled into the resource: one for every bitmap the preset table names.
#include "ui/PresetBitmaps.h"

#include "model/PresetTable.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <set>

namespace {
QImage Load(std::int32_t id) {
    return QImage(QString::fromStdString(PresetBitmapPath(id)));
}

TEST(PresetBitmaps, EveryThumbnailOfTheTableIsAnOpaque48PixelSquare) {
    std::set<std::int32_t> ids;
    for (std::int32_t id = 0; id < kPresetTableEnd; ++id)
        if (const std::int32_t bitmap = PresetThumbnail(id))
            ids.insert(bitmap);
    EXPECT_EQ(ids.size(), 15u);
    for (std::int32_t id : ids) {
        SCOPED_TRACE(id);
        const QImage image = Load(id);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(48, 48));
        for (QPoint corner : {QPoint(0, 0), QPoint(47, 0), QPoint(0, 47), QPoint(47, 47)})
            EXPECT_EQ(image.pixelColor(corner).alpha(), 255);
    }
    EXPECT_TRUE(Load(12045).isNull());
}

TEST(PresetBitmaps, TheGlowThumbnailShowsTheWhiteLetterAtRest) {
    // Glow 1 leaves the letter in place: the crossbar of the "A" is white, the hollow above
    // it and the corners show the dark backdrop.
    const QImage image = Load(12043);
    EXPECT_GT(image.pixelColor(24, 23).lightness(), 200);
    EXPECT_LT(image.pixelColor(23, 18).lightness(), 90);
    EXPECT_LT(image.pixelColor(0, 0).lightness(), 110);
    EXPECT_LT(image.pixelColor(47, 47).lightness(), 60);
}
} // namespace

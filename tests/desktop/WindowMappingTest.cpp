/*
 * Checks how a frame of fixed size is fitted into a window, over a table of window sizes. Each
 * case gives the mapping a window in points and in pixels, compares the letterboxed rectangle,
 * then turns points on that picture into world positions and sends an edit box's rectangle the
 * other way. Points and pixels are kept apart throughout because one point may cover two pixels.
 */
#include <gtest/gtest.h>

#include "WindowMapping.h"

namespace {

struct Case {
    const char* what;
    int frameW, frameH, pointsW, pointsH, pixelsW, pixelsH;
    engine::PixelRect shown;  // in pixels
};

// In the maximised case the height limits the scale: 1061 / 993 is about 1.068, which makes the
// 559 wide frame 597 wide. The 1323 pixels left over are halved and rounded down, giving x = 661.
const Case kCases[] = {
    {"as opened", 559, 993, 559, 993, 559, 993, {0, 0, 559, 993}},
    {"maximised on 1920x1080", 559, 993, 1920, 1061, 1920, 1061, {661, 0, 597, 1061}},
    {"wide and low", 559, 993, 1000, 400, 1000, 400, {387, 0, 225, 400}},
    {"narrow and tall", 559, 993, 600, 2000, 600, 2000, {0, 467, 600, 1066}},
    {"two pixels a point", 1118, 1986, 559, 993, 1118, 1986, {0, 0, 1118, 1986}},
    {"two pixels a point, full screen", 1118, 1986, 1920, 1080, 3840, 2160, {1312, 0, 1216, 2160}},
};

TEST(WindowMapping, ShowsTheFrameLetterboxedAndFindsWhatIsPointedAt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        WindowMapping m(c.frameW, c.frameH);
        m.setWindow(c.pointsW, c.pointsH, c.pixelsW, c.pixelsH);
        EXPECT_EQ(c.shown.x, m.shown().x);
        EXPECT_EQ(c.shown.y, m.shown().y);
        EXPECT_EQ(c.shown.width, m.shown().width);
        EXPECT_EQ(c.shown.height, m.shown().height);

        // The corners and the centre of the picture, in window points, are
        // those of the frame in the world (y up).
        const float ppx = static_cast<float>(c.pixelsW) / c.pointsW, ppy = static_cast<float>(c.pixelsH) / c.pointsH;
        // The shown rectangle is in pixels but toWorld takes points. At two pixels a point, x =
        // 1312 becomes 656.
        const float left = c.shown.x / ppx, top = c.shown.y / ppy;
        const float right = (c.shown.x + c.shown.width) / ppx, bottom = (c.shown.y + c.shown.height) / ppy;
        const struct {
            float x, y, worldX, worldY;
        } points[] = {
            {left, top, 0, static_cast<float>(c.frameH)},
            {right, bottom, static_cast<float>(c.frameW), 0},
            {(left + right) / 2, (top + bottom) / 2, c.frameW / 2.0f, c.frameH / 2.0f},
        };
        for (const auto& p : points) {
            const engine::Vec2 w = m.toWorld(p.x, p.y);
            EXPECT_NEAR(p.worldX, w.x, 1.0f) << "at " << p.x << "," << p.y;
            EXPECT_NEAR(p.worldY, w.y, 1.0f) << "at " << p.x << "," << p.y;
        }

        // An edit box's rectangle (frame pixels, y down) where the input
        // method's window goes, back in window points.
        const engine::PixelRect box = m.toWindow(engine::PixelRect{c.frameW / 4, c.frameH / 2, c.frameW / 2, 60});
        const engine::Vec2 boxTopLeft = m.toWorld(static_cast<float>(box.x), static_cast<float>(box.y));
        EXPECT_NEAR(c.frameW / 4.0f, boxTopLeft.x, 2.0f);
        EXPECT_NEAR(c.frameH / 2.0f, boxTopLeft.y, 2.0f);
        EXPECT_NEAR(c.frameW / 2.0f * c.shown.width / c.frameW / ppx, box.width, 1.0f);
    }
}

TEST(WindowMapping, ADegenerateWindowKeepsTheFrameAsItIs) {
    WindowMapping m(640, 1136);
    m.setWindow(0, 0, 0, 0);  // minimised on some systems
    const engine::Vec2 w = m.toWorld(10, 20);
    EXPECT_FLOAT_EQ(10, w.x);
    // World y runs upwards from the bottom of the frame, so 20 down from the top is 1136 - 20 =
    // 1116.
    EXPECT_FLOAT_EQ(1116, w.y);
}

}  // namespace

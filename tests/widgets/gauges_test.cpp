// SPDX-License-Identifier: GPL-3.0-or-later
// The painted arc gauge and picture buttons.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "widgets/Gauges.h"

namespace {
// Pixels close to a colour (anti-aliased edges excluded).
int countNear(const QImage& img, const QColor& c, int tolerance = 24)
{
    // A pixel counts when its red, green and blue each lie within tolerance of c. Alpha is
    // ignored.
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (qAbs(p.red() - c.red()) <= tolerance && qAbs(p.green() - c.green()) <= tolerance &&
                qAbs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

QImage render(QWidget& w)
{
    QImage img(w.size(), QImage::Format_ARGB32);
    // The widget is drawn over an opaque dark grey, so unpainted pixels match neither orange nor
    // white.
    img.fill(QColor(60, 60, 60));
    w.render(&img);
    return img;
}

const QColor kOrange(255, 128, 0);
const QColor kWhite(255, 255, 255);
} // namespace

TEST(ArcGauge, PositionAndMaximumStayInRange)
{
    struct Case {
        int maximum;
        int setPosition;
        int position;
    };
    // Each case is a maximum, the value given to setPosition, and the position expected back. The
    // position is clamped to 0..maximum: 61 on 60 gives 60, -1 gives 0, and 5 on 1 gives 1.
    const Case cases[] = {
        {60, 30, 30}, {60, 60, 60}, {60, 61, 60}, {60, 1000, 60}, {60, -1, 0}, {100, 75, 75}, {1, 5, 1},
    };
    for (const Case& c : cases) {
        ArcGauge g;
        g.setMaximum(c.maximum);
        g.setPosition(c.setPosition);
        EXPECT_EQ(g.position(), c.position) << "max " << c.maximum << " set " << c.setPosition;
        EXPECT_EQ(g.text(), QString::number(c.position));
    }

    ArcGauge g;
    g.setMaximum(60);
    g.setPosition(45);
    // Lowering the maximum to 20 pulls 45 down to 20. A maximum of 0 reads back as 1, so the
    // position becomes 1.
    g.setMaximum(20);
    EXPECT_EQ(g.position(), 20) << "a smaller maximum pulls the position in";
    g.setMaximum(0);
    EXPECT_EQ(g.maximum(), 1);
    EXPECT_EQ(g.position(), 1);
}

TEST(ArcGauge, ArcGrowsWithPositionInProgressColour)
{
    ArcGauge g;
    g.resize(170, 170);
    g.setMaximum(60);
    g.setLineWidth(10);
    // 33023 is 0x0080FF: red FF, green 80, blue 00, which is kOrange.
    g.setProgressColor(33023); // orange, red in the low byte

    g.setPosition(0);
    const int none = countNear(render(g), kOrange);
    g.setPosition(30);
    const int half = countNear(render(g), kOrange);
    g.setPosition(60);
    const int full = countNear(render(g), kOrange);

    EXPECT_EQ(none, 0);
    EXPECT_GT(half, 200);
    // Half the scale is about half the arc.
    EXPECT_NEAR(double(half) / full, 0.5, 0.08);

    // The colour is a Windows value: 16711680 is blue.
    g.setProgressColor(16711680);
    // 16711680 is 0xFF0000, which is blue only, so no orange may remain.
    const QImage blue = render(g);
    EXPECT_EQ(countNear(blue, kOrange), 0);
    EXPECT_GT(countNear(blue, QColor(0, 0, 255)), 200);

    // A thicker line paints more of the arc.
    g.setProgressColor(33023);
    g.setLineWidth(20);
    // With the line width doubled from 10 to 20, the full arc must have more than 1.5 times the
    // orange pixels of the thinner one.
    EXPECT_GT(countNear(render(g), kOrange), full * 3 / 2);
}

TEST(PictureButton, DrawsEachImageInItsColour)
{
    struct Case {
        int index;
        bool white;
        bool orange;
    };
    // Each case is an image index and whether the button shows more than 40 near-white or
    // near-orange pixels at tolerance 8. Indexes -1 and 5 must show neither.
    const Case cases[] = {
        {22, true, false}, // "maatbeker wit"
        {23, true, false}, // "Fuel pump"
        {28, false, true}, // "3_Fuel pump_orange"
        {29, false, true}, // "4_maatbeker_orange"
        {-1, false, false},
        {5, false, false},
    };
    QMap<int, QImage> shots;
    for (const Case& c : cases) {
        PictureButton b;
        b.resize(50, 50);
        b.setImageIndex(c.index);
        EXPECT_EQ(b.imageIndex(), c.index);
        const QImage img = render(b);
        // The image is kept per index so the pairs of the same colour can be checked to differ.
        shots[c.index] = img;
        EXPECT_EQ(countNear(img, kWhite, 8) > 40, c.white) << "image " << c.index;
        EXPECT_EQ(countNear(img, kOrange, 8) > 40, c.orange) << "image " << c.index;
    }
    // The pump and the measuring cup are different pictures.
    EXPECT_NE(shots[22], shots[23]);
    EXPECT_NE(shots[28], shots[29]);
}

TEST(PictureButton, IsACheckableButtonShownPressedWhenChecked)
{
    PictureButton b;
    b.resize(50, 50);
    b.setImageIndex(23);
    EXPECT_TRUE(b.isCheckable());
    int clicks = 0;
    QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });
    b.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(b.isChecked());
    // Pressed: the white pump sits in an orange frame.
    const QImage pressed = render(b);
    // A checked button shows an orange frame, and unchecking it removes all near-orange pixels.
    EXPECT_GT(countNear(pressed, kOrange, 8), 40);
    b.setChecked(false);
    EXPECT_EQ(countNear(render(b), kOrange, 8), 0);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "widgets/DrawnIcon.h"

TEST(DrawnIcon, DrawsAtTheSizeShownOnlyWhenShownAndFadesWhenDisabled)
{
    int drawn = 0;
    // A red square over the upper left quarter of a 16 x 8 design.
    const QIcon icon = DrawnIcon(QSize(16, 8), [&](QPainter& p) {
        ++drawn;
        p.fillRect(QRectF(0, 0, 8, 4), Qt::red);
    });
    EXPECT_EQ(drawn, 0) << "nothing is drawn before the icon is shown";

    const QImage small = icon.pixmap(QSize(16, 8)).toImage();
    EXPECT_EQ(small.size(), QSize(16, 8));
    EXPECT_EQ(drawn, 1);
    icon.pixmap(QSize(16, 8));
    EXPECT_EQ(drawn, 1) << "drawn once per size";

    // Twice as large, kept in proportion: drawn again, as sharp as the design.
    const QImage large = icon.pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(drawn, 2);
    ASSERT_EQ(large.size(), QSize(32, 16));
    EXPECT_EQ(large.pixelColor(15, 7), QColor(Qt::red));
    EXPECT_EQ(large.pixelColor(16, 8).alpha(), 0);

    const QImage disabled = icon.pixmap(QSize(16, 8), QIcon::Disabled).toImage();
    EXPECT_NEAR(disabled.pixelColor(2, 2).alphaF(), 0.35, 0.02);
    EXPECT_EQ(disabled.pixelColor(12, 6).alpha(), 0);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar: drawn in place on a terminal, nothing at all elsewhere.
#include <gtest/gtest.h>

#include <QStringList>

#include "cli/ProgressBar.h"
#include "tests/cli/CliTestSupport.h"

TEST(CliProgressBar, LineShowsTheShareDoneClampedToTheWhole)
{
    const struct {
        int done, total;
        QString line;
    } cases[] = {
        {0, 66, "Up_loading [..........]   0%"},
        {33, 66, "Up_loading [#####.....]  50%"},
        {65, 66, "Up_loading [#########.]  98%"},
        {66, 66, "Up_loading [##########] 100%"},
        // The four pages bring 72 bytes against a whole of 66.
        {72, 66, "Up_loading [##########] 100%"},
        {-1, 66, "Up_loading [..........]   0%"},
        {5, 0, "Up_loading [..........]   0%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressLine(QStringLiteral("Up_loading"), c.done, c.total, 10), c.line) << c.done << "/" << c.total;
}

TEST(CliProgressBar, RedrawsInPlaceOnATerminalOnlyWhenItChanges)
{
    QStringList written;
    ProgressBar bar([&](const QString& t) { written << t; }, true);
    bar.show("Down_loading", 0, 22);
    bar.show("Down_loading", 0, 22); // nothing new
    bar.show("Down_loading", 11, 22);
    bar.finish();
    bar.finish(); // the line is ended once
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0], "\r" + ProgressLine("Down_loading", 0, 22, ProgressBar::kWidth));
    EXPECT_EQ(written[1], "\r" + ProgressLine("Down_loading", 11, 22, ProgressBar::kWidth));
    EXPECT_EQ(written[2], "\n");

    // A shorter line clears the end of the longer one it replaces.
    written.clear();
    bar.show("Down_loading", 1, 2);
    bar.show("Up", 1, 2);
    EXPECT_EQ(written[1], "\r" + ProgressLine("Up", 1, 2, ProgressBar::kWidth) + QString(10, ' '));
}

TEST(CliProgressBar, WritesNothingWhenNotATerminal)
{
    QStringList written;
    ProgressBar bar([&](const QString& t) { written << t; }, false);
    bar.show("Up_loading", 10, 66);
    bar.show("Up_loading", 66, 66);
    bar.finish();
    EXPECT_TRUE(written.isEmpty()) << written.join('|').toStdString();
}

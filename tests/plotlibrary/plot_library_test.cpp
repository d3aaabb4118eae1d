// SPDX-License-Identifier: GPL-3.0-or-later
// The plot window as the program gets it: from its library, loaded when the
// first plot opens, in a program that does not link it.
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/PlotLibrary.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"

namespace {
bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

LiveValues someValues()
{
    LiveValues v{};
    v.fill(1);
    At(v, LiveChannel::TestOutput) = NAN;
    return v;
}
} // namespace

TEST(PlotLibrary, QtChartsComesInWithTheFirstPlotWindow)
{
    ASSERT_FALSE(mapped("libQt6Charts")) << "the program starts without Qt Charts";

    VirtualClock clock;
    RecordingMessageBoxes boxes;
    const PlotPlatform platform{&clock, &boxes, {}, QString()};
    QString error;
    std::unique_ptr<LivePlotWindow> plot(
        NewPlotWindow(PlotLibraryFolders(QStringLiteral(QTX_PROGRAM_DIR)), platform, nullptr, &error));
    ASSERT_TRUE(plot) << error.toStdString();
    EXPECT_TRUE(mapped("libQt6Charts"));
    EXPECT_EQ(plot->widget()->objectName(), QStringLiteral("PlotWindow"));
    plot->append(QDateTime::currentDateTime(), someValues());
    plot->widget()->show();

    // Nothing to load from a folder without the library: a reason, no window.
    QTemporaryDir empty;
    error.clear();
    EXPECT_EQ(NewPlotWindow({empty.path()}, platform, nullptr, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

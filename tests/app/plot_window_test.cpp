// SPDX-License-Identifier: GPL-3.0-or-later
// The plot window on the offscreen platform, in virtual time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QtCharts/QDateTimeAxis>
#include <algorithm>
#include <cmath>
#include <functional>
#include <sys/stat.h>

#include "app/PlotWindow.h"
#include "live/LiveAnswers.h"
#include "live/Recorder.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"

using namespace live_answers;

namespace {
struct Rig {
    QTemporaryDir dir;
    VirtualClock clock;
    RecordingMessageBoxes boxes;
    QString nextFile; // what the file chooser answers
    PlotWindow window{PlotPlatform{&clock, &boxes, [this](const QString&) { return nextFile; }, dir.path()}};
    QDateTime start = StartTime();
    qint64 fed = 0;    // samples appended
    qint64 lastMs = 0; // the time of the last one

    explicit Rig(QSize size = QSize(1000, 640))
    {
        window.resize(size);
        window.show();
        QApplication::processEvents(); // lays the chart out
    }
    // `count` answers ten a second, each a little different.
    void feed(qint64 count)
    {
        for (qint64 i = 0; i < count; ++i, ++fed) {
            clock.advance(100);
            lastMs = start.addMSecs(clock.nowMs()).toMSecsSinceEpoch();
            window.append(start.addMSecs(clock.nowMs()), Sample(fed));
        }
    }
    // The link is lost for `ms`: nothing comes.
    void lose(qint64 ms) { clock.advance(ms); }
    static LiveValues Sample(qint64 n)
    {
        // A saw tooth on the voltage, so every stretch of it has a low and a high.
        return LiveValuesFromAnswer(
            Answer({.voltage = 1200 + int(n % 7) * 10, .rpm = 2000, .temperature = 30, .load = int(n % 100),
                    .output = 50, .canRpm = 3000, .injTime = 2500, .status = n % 50 < 25 ? 0x0003 : 0x0001}),
            std::nullopt, 0);
    }
    qsizetype points(LiveChannel c) const
    {
        qsizetype n = 0;
        for (QLineSeries* s : window.channelSeries(c))
            n += s->count();
        return n;
    }
};

// A recording of `count` lines ten a second from `start`, each made by `line`
// from the sample before it is written (nullptr: as Rig::Sample makes them).
QString WriteRecording(const QString& path, qint64 count, const QDateTime& start = StartTime(),
                       const std::function<QByteArray(qint64 n, QByteArray line)>& line = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray text = LiveLogHeader().toUtf8();
    for (qint64 n = 0; n < count; ++n) {
        const QByteArray written = LiveLogLine(LiveLogRow{start.addMSecs(n * 100), n * 100, Rig::Sample(n)}).toUtf8();
        text += line ? line(n, written) : written;
    }
    file.write(text);
    return path;
}

int PixelsOf(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == colour;
    return n;
}
} // namespace

TEST(PlotWindow, AfterAnHourItDrawsTheExpectedPointsInBoundedMemory)
{
    Rig rig(QSize(1800, 700)); // wide enough for a minute sample by sample
    rig.window.setSpan(PlotWindow::OneMinute);
    const int before = rig.window.redraws();
    rig.feed(3000);
    // Drawn every half second while data came, never per sample.
    EXPECT_GE(rig.window.redraws() - before, 590);
    EXPECT_LE(rig.window.redraws() - before, 300 * 1000 / PlotWindow::kRefreshMs);
    // The rest of the hour paused (drawing it all takes minutes under the
    // sanitizers): the view stays, the history goes on.
    rig.window.setPaused(true);
    const int whilePaused = rig.window.redraws();
    rig.feed(33000);
    EXPECT_EQ(rig.window.redraws(), whilePaused);
    rig.window.setPaused(false);
    rig.clock.advance(PlotWindow::kRefreshMs);

    // The last minute sample by sample: 601 and the one before it.
    ASSERT_GE(rig.window.columns(), 602);
    EXPECT_EQ(rig.points(LiveChannel::InputVoltage), 602);
    EXPECT_EQ(rig.window.viewToMs(), rig.lastMs);
    EXPECT_EQ(rig.window.viewToMs() - rig.window.viewFromMs(), 60'000);

    // The whole hour: a low and a high in every column of the plot.
    rig.window.setSpan(PlotWindow::All);
    const int columns = rig.window.columns();
    EXPECT_EQ(rig.points(LiveChannel::InputVoltage), 2 * columns);
    EXPECT_EQ(rig.window.viewFromMs(), rig.start.addMSecs(100).toMSecsSinceEpoch());
    EXPECT_GT(columns, 200);

    // In a view of the whole hour, redrawn only when the plot would move on
    // by two pixels.
    const qint64 interval = rig.window.redrawIntervalMs();
    EXPECT_GT(interval, 5000);
    const int allRedraws = rig.window.redraws();
    rig.feed(600);
    EXPECT_LE(rig.window.redraws() - allRedraws, 60'000 / interval + 1);
    EXPECT_GE(rig.window.redraws() - allRedraws, 60'000 / interval - 1);

    // Memory: the history is as big as when empty, and no channel holds more
    // than two points per column (four as steps) and its edge neighbours.
    EXPECT_EQ(rig.window.history().memoryBytes(), PlotHistory().memoryBytes());
    for (int c = 0; c < kLiveChannelCount; ++c)
        EXPECT_LE(rig.points(LiveChannel(c)), 4 * columns + 4) << c;

    // And it is on the screen: the voltage's colour fills a line across.
    QApplication::processEvents();
    const QImage image = rig.window.ChartView_plot->grab().toImage();
    EXPECT_GT(PixelsOf(image, 0x1f77b4), columns);
    EXPECT_GT(PixelsOf(image, 0x17becf), columns / 2); // the pump lamp's steps
}

TEST(PlotWindow, PauseZoomAndTheTimeWindow)
{
    Rig rig;
    rig.feed(20 * 600);
    rig.window.setSpan(PlotWindow::FiveMinutes);
    EXPECT_EQ(rig.window.viewFromMs(), rig.lastMs - 300'000);

    // Paused, the view stays while data comes on, and is not drawn again.
    rig.window.Button_pause->click();
    EXPECT_TRUE(rig.window.paused());
    const qint64 pausedAt = rig.lastMs;
    const int redraws = rig.window.redraws();
    rig.feed(600);
    EXPECT_EQ(rig.window.viewToMs(), pausedAt);
    EXPECT_EQ(rig.window.redraws(), redraws);
    rig.window.Button_pause->click();
    EXPECT_EQ(rig.window.viewToMs(), rig.lastMs);

    // Zoom into twenty seconds: every sample of them and the two neighbours.
    const qint64 from = rig.lastMs - 120'000;
    rig.window.zoomTo(from, from + 20'000);
    EXPECT_TRUE(rig.window.zoomed());
    EXPECT_TRUE(rig.window.paused());
    EXPECT_TRUE(rig.window.Button_reset_zoom->isEnabled());
    ASSERT_GE(rig.window.columns(), 203);
    EXPECT_EQ(rig.points(LiveChannel::InputVoltage), 201 + 2);
    rig.feed(100);
    EXPECT_EQ(rig.window.viewFromMs(), from);
    rig.window.Button_reset_zoom->click();
    EXPECT_FALSE(rig.window.zoomed());
    EXPECT_FALSE(rig.window.paused());
    EXPECT_EQ(rig.window.viewToMs(), rig.lastMs);

    // A drag across the left half of the plot zooms there, through Qt's own zoom.
    QChart* chart = rig.window.ChartView_plot->chart();
    const QRectF area = chart->plotArea();
    const qint64 viewFrom = rig.window.viewFromMs();
    chart->zoomIn(QRectF(area.left(), area.top(), area.width() / 2, area.height()));
    QApplication::processEvents();
    EXPECT_TRUE(rig.window.zoomed());
    EXPECT_TRUE(rig.window.paused());
    EXPECT_NEAR(double(rig.window.viewFromMs()), double(viewFrom), 1000);
    EXPECT_NEAR(double(rig.window.viewToMs() - rig.window.viewFromMs()), 150'000, 1000);
}

TEST(PlotWindow, EachChosenSeriesHasItsOwnAxisAndTheLampsAreSteps)
{
    Rig rig;
    QChart* chart = rig.window.ChartView_plot->chart();
    auto visibleValueAxes = [&] {
        QList<Qt::Alignment> sides;
        for (QAbstractAxis* a : chart->axes(Qt::Vertical))
            if (a->isVisible())
                sides << a->alignment();
        return sides;
    };
    // No scales before there are values: they would have nothing to lay them out by.
    EXPECT_TRUE(visibleValueAxes().isEmpty());
    rig.feed(600);
    // Shown at first: voltage, pump RPM, input load, pump output, and three lamps.
    EXPECT_EQ(visibleValueAxes(), (QList<Qt::Alignment>{Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight}));
    EXPECT_EQ(chart->axes(Qt::Vertical).size(), 7);

    rig.window.CheckBox_channel[size_t(LiveChannel::PumpRpm)]->click();
    rig.window.CheckBox_channel[size_t(LiveChannel::DriverTemp)]->click();
    rig.window.CheckBox_channel[size_t(LiveChannel::Error)]->click();
    EXPECT_EQ(visibleValueAxes().size(), 4);
    EXPECT_EQ(chart->axes(Qt::Vertical).size(), 6);
    EXPECT_TRUE(rig.window.channelSeries(LiveChannel::PumpRpm).isEmpty() ||
                !chart->series().contains(rig.window.channelSeries(LiveChannel::PumpRpm).first()));
    ASSERT_FALSE(rig.window.channelSeries(LiveChannel::DriverTemp).isEmpty());
    EXPECT_TRUE(chart->series().contains(rig.window.channelSeries(LiveChannel::DriverTemp).first()));

    // Each value scale spans its own values (12.0 to 12.6 V) in round steps,
    // with two steps more below for the lamps' band while lamps are shown.
    auto* voltageAxis = qobject_cast<QValueAxis*>(
        chart->axes(Qt::Vertical, rig.window.channelSeries(LiveChannel::InputVoltage).first()).first());
    ASSERT_NE(voltageAxis, nullptr);
    EXPECT_NEAR(voltageAxis->min(), 11.6, 1e-9);
    EXPECT_NEAR(voltageAxis->max(), 12.8, 1e-9);
    for (LiveChannel lamp : {LiveChannel::EnablePin, LiveChannel::PumpOn})
        rig.window.setChannelShown(lamp, false);
    EXPECT_NEAR(voltageAxis->min(), 12.0, 1e-9);
    EXPECT_NEAR(voltageAxis->max(), 12.8, 1e-9);
    rig.window.setChannelShown(LiveChannel::PumpOn, true);
    EXPECT_NEAR(voltageAxis->min(), 11.6, 1e-9);
    const QList<QPointF> pump = rig.window.channelSeries(LiveChannel::PumpOn).first()->points();
    for (int i = 1; i < pump.size(); ++i) {
        EXPECT_TRUE(pump[i].y() == 0 || pump[i].y() == 1);
        if (pump[i].y() != pump[i - 1].y()) {
            EXPECT_EQ(pump[i].x(), pump[i - 1].x()); // a vertical step
        }
    }
}

TEST(PlotWindow, ALostLinkBreaksTheLine)
{
    Rig rig;
    rig.window.setSpan(PlotWindow::OneMinute);
    rig.feed(100);
    rig.lose(5000);
    rig.feed(100);
    rig.clock.advance(PlotWindow::kRefreshMs);
    const QList<QLineSeries*> lines = rig.window.channelSeries(LiveChannel::InputVoltage);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]->count(), 100);
    EXPECT_EQ(lines[1]->count(), 100);
    EXPECT_EQ(lines[1]->at(0).x() - lines[0]->at(99).x(), 5100);
}

TEST(PlotWindow, ARecordingOpensInAWindowOfItsOwnAsItWasLive)
{
    Rig rig;
    // Record a run with a lost link and a pump test, and plot it live beside.
    Recorder recorder(rig.clock);
    ASSERT_TRUE(recorder.start(rig.dir.path(), QStringLiteral("QT240117"), rig.start));
    auto feedBoth = [&](qint64 n, std::optional<int> test) {
        for (qint64 i = 0; i < n; ++i) {
            rig.clock.advance(100);
            LiveValues v = Rig::Sample(i);
            At(v, LiveChannel::TestOutput) = test ? *test + i % 10 : NAN;
            recorder.append(v);
            rig.window.append(rig.start.addMSecs(recorder.elapsedMs()), v);
        }
    };
    feedBoth(3000, std::nullopt);
    rig.clock.advance(7000);
    feedBoth(600, 40);
    feedBoth(900, std::nullopt);
    recorder.stop();
    rig.window.setSpan(PlotWindow::All);

    rig.nextFile = recorder.filePath();
    PlotWindow* opened = rig.window.openRecordingWindow();
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(rig.clock.runUntil([&] { return !opened->reading(); }, 0));
    opened->resize(rig.window.size());
    opened->show();
    for (int c = 0; c < kLiveChannelCount; ++c) {
        opened->setChannelShown(LiveChannel(c), true);
        rig.window.setChannelShown(LiveChannel(c), true);
    }
    QApplication::processEvents(); // the charts take their new layout
    opened->refresh();
    rig.window.refresh();
    EXPECT_TRUE(opened->showsFile());
    EXPECT_FALSE(rig.window.showsFile());
    EXPECT_EQ(opened->windowTitle(), "Recording " + recorder.fileName());
    EXPECT_EQ(opened->Label_status->text(), recorder.fileName() + ": 4500 lines");
    EXPECT_EQ(opened->history().sampleCount(), 4500);
    ASSERT_EQ(opened->columns(), rig.window.columns());
    for (int c = 0; c < kLiveChannelCount; ++c) {
        QList<QList<QPointF>> fromFile, live;
        for (QLineSeries* s : opened->channelSeries(LiveChannel(c)))
            fromFile << s->points();
        for (QLineSeries* s : rig.window.channelSeries(LiveChannel(c)))
            live << s->points();
        EXPECT_EQ(fromFile, live) << c;
    }
    EXPECT_EQ(opened->channelSeries(LiveChannel::InputVoltage).size(), 2);  // the lost link
    EXPECT_EQ(opened->channelSeries(LiveChannel::TestOutput).size(), 1);    // the test alone
    // Live samples do not go into a recording's window.
    opened->append(rig.start.addSecs(3600), Rig::Sample(0));
    EXPECT_EQ(opened->history().sampleCount(), 4500);
    EXPECT_TRUE(rig.boxes.shown().isEmpty());
}

TEST(PlotWindow, AFileThatIsNoRecordingIsRefusedWithAMessage)
{
    Rig rig;
    QFile other(rig.dir.filePath("settings.Qtx"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(210, '\x01'));
    other.close();
    const QString missing = rig.dir.filePath("gone.csv");
    const QString fifo = rig.dir.filePath("fifo.csv");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        QString message; // empty: nothing shown
    } cases[] = {
        {other.fileName(), "Error on reading file\r\r\n" + other.fileName() + "\r\r\nThis is not a recording."},
        {missing, "Error on reading file\r\r\n" + missing + "\r\r\nNo such file or directory"},
        // Refused at once, without waiting for a writer.
        {fifo, "Error on reading file\r\r\n" + fifo + "\r\r\nNot a regular file but a FIFO"},
        {rig.dir.path(), "Error on reading file\r\r\n" + rig.dir.path() + "\r\r\nNot a regular file but a folder"},
        {QString(), QString()}, // cancelled
    };
    for (const auto& c : cases) {
        rig.boxes.clear();
        rig.nextFile = c.path;
        EXPECT_EQ(rig.window.openRecordingWindow(), nullptr);
        EXPECT_EQ(rig.boxes.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        for (const auto& box : rig.boxes.shown()) {
            EXPECT_EQ(box.icon, MsgIcon::Error);
            EXPECT_EQ(box.topLeft, rig.window.pos() + QPoint(200, 200));
        }
        EXPECT_TRUE(rig.window.findChildren<PlotWindow*>().isEmpty());
    }
}

TEST(PlotWindow, ALongRecordingIsReadASliceAtATimeWhileTheEventLoopGoesOn)
{
    // On the program's real clock: between two slices the loop goes round,
    // and whatever else is due (the link, a recording under way) runs.
    QTemporaryDir dir;
    const qint64 lines = 4 * PlotWindow::kReadSliceBytes / 70; // over four slices, whatever the speed
    const QString path = WriteRecording(dir.filePath("long.csv"), lines);
    ASSERT_GT(QFileInfo(path).size(), 3 * PlotWindow::kReadSliceBytes);
    QtClock clock;
    RecordingMessageBoxes boxes;
    PlotWindow live(PlotPlatform{&clock, &boxes, [&](const QString&) { return path; }, dir.path()});
    PlotWindow* opened = live.openRecordingWindow();
    ASSERT_NE(opened, nullptr);
    opened->show();
    EXPECT_TRUE(opened->reading());
    EXPECT_TRUE(opened->ProgressBar_reading->isVisible());
    EXPECT_TRUE(opened->Button_cancel_reading->isVisible());
    EXPECT_EQ(opened->Label_status->text(), "Reading long.csv");
    EXPECT_EQ(opened->windowTitle(), "Recording long.csv");

    int turns = 0;
    QTimer other; // due at every turn of the loop
    QObject::connect(&other, &QTimer::timeout, [&] { ++turns; });
    other.start(0);
    QList<int> progress{opened->ProgressBar_reading->value()};
    QDeadlineTimer deadline(120'000);
    while (opened->reading() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        if (opened->reading() && opened->ProgressBar_reading->value() != progress.last())
            progress << opened->ProgressBar_reading->value();
    }
    ASSERT_FALSE(opened->reading());
    EXPECT_GE(progress.size(), 4) << "a slice at a time";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GE(turns, progress.size()) << "the loop went round between slices";
    EXPECT_FALSE(opened->ProgressBar_reading->isVisible());
    EXPECT_FALSE(opened->Button_cancel_reading->isVisible());
    EXPECT_EQ(opened->history().sampleCount(), lines);
    EXPECT_EQ(opened->Label_status->text(), QStringLiteral("long.csv: %1 lines").arg(lines));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST(PlotWindow, CancelStopsReadingAndClosesTheWindow)
{
    Rig rig;
    rig.nextFile = WriteRecording(rig.dir.filePath("long.csv"), 4 * PlotWindow::kReadSliceBytes / 70);
    for (const bool byCancel : {true, false}) {
        QPointer<PlotWindow> opened = rig.window.openRecordingWindow();
        ASSERT_TRUE(opened);
        opened->show();
        ASSERT_TRUE(opened->reading()); // its first slice is in
        if (byCancel)
            opened->Button_cancel_reading->click();
        else
            opened->close(); // the window's own close does the same
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(opened.isNull());
        rig.clock.advance(1000); // nothing of it runs on
    }
    EXPECT_TRUE(rig.boxes.shown().isEmpty());
    rig.feed(10); // the live window goes on
    EXPECT_EQ(rig.window.history().sampleCount(), 10);
}

TEST(PlotWindow, ValuesAtTheLimitDrawOnAValidScaleAndBeyondItAreSkipped)
{
    Rig rig;
    // A flat voltage at the largest value a recording may hold, the pump
    // speed between the two limits; line 3 goes beyond.
    rig.nextFile = WriteRecording(rig.dir.filePath("limits.csv"), 600, StartTime(), [](qint64 n, QByteArray line) {
        QList<QByteArray> f = line.split(',');
        f[2] = "1000000000";
        f[3] = n % 2 ? "1000000000" : "-1000000000";
        if (n == 1)
            f[4] = "1e308";
        return f.join(',');
    });
    PlotWindow* opened = rig.window.openRecordingWindow();
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(rig.clock.runUntil([&] { return !opened->reading(); }, 0));
    EXPECT_EQ(opened->Label_status->text(), "limits.csv: 599 lines, 1 skipped (line 3)");
    QChart* chart = opened->ChartView_plot->chart();
    for (LiveChannel c : {LiveChannel::InputVoltage, LiveChannel::PumpRpm}) {
        ASSERT_FALSE(opened->channelSeries(c).isEmpty());
        auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical, opened->channelSeries(c).first()).first());
        ASSERT_NE(axis, nullptr);
        EXPECT_TRUE(std::isfinite(axis->min()) && std::isfinite(axis->max())) << int(c);
        EXPECT_LT(axis->min(), axis->max()) << int(c);
        EXPECT_LE(axis->max(), 2e9) << int(c);
        for (QLineSeries* s : opened->channelSeries(c))
            for (const QPointF& p : s->points())
                EXPECT_TRUE(p.y() >= axis->min() && p.y() <= axis->max()) << int(c) << " " << p.y();
    }
}

TEST(PlotWindow, OverMoreThanADayTheTimeAxisShowsTheDate)
{
    Rig rig;
    auto format = [&] {
        return qobject_cast<QDateTimeAxis*>(rig.window.ChartView_plot->chart()->axes(Qt::Horizontal).first())->format();
    };
    rig.window.setSpan(PlotWindow::All);
    rig.window.append(rig.start, Rig::Sample(0));
    rig.window.append(rig.start.addMSecs(PlotWindow::kDayMs), Rig::Sample(1));
    rig.window.refresh();
    EXPECT_EQ(format(), "HH:mm:ss");
    rig.window.append(rig.start.addMSecs(PlotWindow::kDayMs + 1), Rig::Sample(2));
    rig.window.refresh();
    EXPECT_EQ(format(), "yyyy-MM-dd'<br>'HH:mm:ss");
    // Zoomed into seconds of it, the date stays.
    rig.window.zoomTo(rig.start.toMSecsSinceEpoch(), rig.start.toMSecsSinceEpoch() + 10'000);
    EXPECT_EQ(format(), "yyyy-MM-dd'<br>'HH:mm:ss.zzz");
}

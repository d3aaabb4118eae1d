// SPDX-License-Identifier: GPL-3.0-or-later
// F8 records and F9 plots what the window's session polls, in virtual time
// against the simulated controller.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <functional>
#include <optional>

#include "app/PlotWindow.h"
#include "cli/CliRunner.h"
#include "cli/SessionFactory.h"
#include "harness/Harness.h"
#include "harness/ReadOnlyFolder.h"
#include "live/LiveLog.h"
#include "app/views/RecordingView.h"
#include "app/views/TransferMenu.h"

namespace {
// These are the key codes FormKeyDown takes, the Windows virtual-key values for F8, F9 and F10.
constexpr int kF8 = 119, kF9 = 120, kF10 = 121;

// Lines of a recording with the wall-clock column cut off (it is the
// program's real start time).
QStringList LinesWithoutTime(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        lines[i] = lines[i].section(QLatin1Char(','), 1);
    return lines;
}

// The window online and polling.
void Connect(Harness& h)
{
    ASSERT_TRUE(h.runUntil([&] { return h.form().IsOnline(); }));
    h.run(1000);
}

// What the record indicator says, as the user reads it; empty when hidden.
QString IndicatorText(const RecordingView& v)
{
    // The label is tested against its own top-level window, so it counts as hidden when a hidden
    // parent hides it.
    if (!v.Label_recording->isVisibleTo(v.Label_recording->window()))
        return QString();
    // The label holds HTML. Its plain text, with non-breaking spaces made ordinary, is what the
    // steps compare against, e.g. "● REC  0:00:03  name".
    return QTextDocumentFragment::fromHtml(v.Label_recording->text()).toPlainText().replace(QChar::Nbsp, u' ');
}

// Whether the indicator, as drawn, has a spot of `colour`.
bool IndicatorShows(const RecordingView& v, QColor colour)
{
    // Each pixel of the label's rendering is checked. A pixel matches when its red, green and blue
    // differences add up to less than 24, so anti-aliased edges still count. For example,
    // (250,50,40) against red (255,42,42) gives 5+8+2=15, a match.
    const QImage image = v.Label_recording->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) < 24)
                return true;
        }
    }
    return false;
}

// The press and release are delivered straight to the label at its centre, so the click needs no
// real pointer over it.
void ClickIndicator(const RecordingView& v)
{
    QLabel* label = v.Label_recording;
    const QPointF inside(label->width() / 2.0, label->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, inside, label->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, label->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(label, &press);
    QCoreApplication::sendEvent(label, &release);
}
} // namespace

TEST(RecordingView, F8RecordsThePolledAnswersAndTheGapOfALostLink)
{
    Harness h;
    Connect(h);
    TForm1& f = h.form();
    f.FormKeyDown(kF8, false);
    ASSERT_TRUE(f.recordingView().recorder().recording());
    EXPECT_TRUE(f.recordingView().Label_recording->isVisibleTo(&f));
    EXPECT_TRUE(IndicatorText(f.recordingView()).endsWith(f.recordingView().recorder().fileName()));
    EXPECT_TRUE(f.recordingView().recorder().fileName().startsWith(QStringLiteral("QT240117_")));
    // The recording goes into the recordings folder under the harness's folder.
    EXPECT_EQ(QFileInfo(f.recordingView().recorder().filePath()).absolutePath(), QDir(h.dir() + QStringLiteral("recordings")).absolutePath());
    h.run(450);
    h.device().controllerSilent = true; // the link is lost ...
    h.run(1200);
    h.device().controllerSilent = false; // ... and comes back
    h.run(700);
    EXPECT_TRUE(IndicatorText(f.recordingView()).contains(QStringLiteral("0:00:02")))
        << IndicatorText(f.recordingView()).toStdString();
    f.recordingView().sBitBtn_record_F8Click();
    EXPECT_FALSE(f.recordingView().recorder().recording());
    const QStringList lines = LinesWithoutTime(f.recordingView().recorder().filePath());
    // Ten a second; nothing while no answer comes; the first answer after
    // it carries the two errors it reset.
    const QStringList expected = {
        LiveLogHeader().trimmed(),
        "0.028,13.7,0,22,11,0,964,1.724,1,0,0,1,,0",
        "0.130,13.6,0,22,12,0,979,1.745,1,0,0,1,,0",
        "0.232,13.6,0,22,13,0,994,1.765,1,0,0,1,,0",
        "0.334,13.4,0,23,14,0,1009,1.785,1,0,0,1,,0",
        "0.436,13.5,0,23,15,0,1024,1.806,1,0,0,1,,0",
        "1.738,13.5,0,22,28,0,1215,2.066,1,0,0,1,,2",
        "1.840,13.6,0,22,29,0,1230,2.087,1,0,0,1,,0",
        "1.942,13.3,0,22,30,0,1245,2.107,1,0,0,1,,0",
        "2.044,13.3,0,22,31,0,1260,2.127,1,0,0,1,,0",
        "2.146,13.5,0,22,32,0,1275,2.148,1,0,0,1,,0",
        "2.248,13.4,0,22,33,0,1290,2.168,1,0,0,1,,0",
        "2.350,13.5,0,23,34,0,1305,2.189,1,0,0,1,,0",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(h.boxes().shown().isEmpty());
}

// Each step acts, then checks four things: the indicator's text and tooltip, the colour of its dot
// by pixel, whether rows grew, and whether a click opens the recordings folder. While paused, the
// clock holds its value. Once rows come again, it shows the whole time since F8, pauses included:
// 3.5 + 2 + 1 s gives 0:00:06, and adding 5 + 3 + 3 s more gives 0:00:17.
TEST(RecordingView, TheIndicatorSaysWhetherTheFileGrowsAndWhereItWent)
{
    Harness h;
    Connect(h);
    TForm1& f = h.form();
    RecordingView& v = f.recordingView();
    const Recorder& recorder = v.recorder();
    const QString folder = QDir(h.dir() + QStringLiteral("recordings")).absolutePath();
    const QColor red(0xff, 0x2a, 0x2a), amber(0xff, 0xb0, 0x20);
    // The returned action keeps ms by value, because it runs later, from the steps table.
    const auto run = [&](qint64 ms) { return [&h, ms] { h.run(ms); }; };
    const auto f8 = [&] { f.FormKeyDown(kF8, false); };
    const auto f10 = [&] { f.FormKeyDown(kF10, false); };
    const struct {
        const char* what;
        std::function<void()> act;
        const char* shown;         // %1: the file's name; empty: hidden
        std::optional<QColor> dot; // the dot's colour, none when there is no dot
        bool rowsGrow;
        bool clickOpensFolder;
    } steps[] = {
        {"F8 while polling", f8, "\u25CF REC  0:00:00  %1", red, false, false},
        {"polling", run(3500), "\u25CF REC  0:00:03  %1", red, true, false},
        {"no answer", [&] { h.device().controllerSilent = true; h.run(2000); },
         "\u25CF REC paused (no live data)  0:00:03  %1", amber, false, false},
        {"answers again", [&] { h.device().controllerSilent = false; h.run(1000); },
         "\u25CF REC  0:00:06  %1", red, true, false},
        {"F10: offline", f10, "\u25CF REC paused (offline)  0:00:06  %1", amber, false, false},
        {"offline a while", run(5000), "\u25CF REC paused (offline)  0:00:06  %1", amber, false, false},
        {"F10: online, the menu waits for a choice", [&] { f10(); h.run(3000); },
         "\u25CF REC paused (no live data)  0:00:06  %1", amber, false, false},
        {"upload, then polling", [&] { f.transferMenu().sBitBtn_UploadClick(); h.run(3000); },
         "\u25CF REC  0:00:17  %1", red, true, false},
        {"F8: stopped", f8, "Saved: %1", std::nullopt, false, true},
        {"almost a minute on", run(RecordingView::kSavedShownMs - 1), "Saved: %1", std::nullopt, false, true},
        {"a minute on: cleared", run(1), "", std::nullopt, false, false},
        {"F8 again", f8, "\u25CF REC  0:00:00  %1", red, false, false},
        {"F8: stopped", f8, "Saved: %1", std::nullopt, false, true},
        {"F8: the next recording clears it", f8, "\u25CF REC  0:00:00  %1", red, false, false},
    };
    QStringList names;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // The row count and the recording state are taken before the step, so growth is judged
        // within that one step.
        const qint64 rows = recorder.lineCount();
        const bool wasRecording = recorder.recording();
        step.act();
        // A name is collected only in steps that start a recording. Three starts are expected,
        // each with its own file.
        if (recorder.recording() && !wasRecording)
            names << recorder.fileName();
        // After a stop, fileName still names the saved file, so "Saved: %1" can be checked with
        // it.
        EXPECT_EQ(IndicatorText(v), step.shown[0] ? QString::fromUtf8(step.shown).arg(recorder.fileName()) : QString());
        if (step.shown[0]) {
            EXPECT_TRUE(v.Label_recording->toolTip().startsWith(QDir::toNativeSeparators(recorder.filePath())))
                << v.Label_recording->toolTip().toStdString();
        }
        EXPECT_EQ(IndicatorShows(v, red), step.dot == red);
        EXPECT_EQ(IndicatorShows(v, amber), step.dot == amber);
        // Rows are compared only when the recorder was on both before and after the step.
        if (recorder.recording() && wasRecording) {
            EXPECT_EQ(recorder.lineCount() > rows, step.rowsGrow);
        }
        // The list is cleared first, so only this step's click is checked.
        h.openedDocuments.clear();
        ClickIndicator(v);
        // The folder opens only while "Saved:" is shown. Once kSavedShownMs has passed, or the
        // next recording has started, a click opens nothing.
        EXPECT_EQ(h.openedDocuments, step.clickOpensFolder ? QStringList{folder} : QStringList{});
    }
    EXPECT_EQ(names.size(), 3);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 3) << "a file of its own each time";
    EXPECT_TRUE(h.boxes().shown().isEmpty());
}

TEST(RecordingView, AFileThatWentAwayIsNotSaidToBeSaved)
{
    Harness h;
    Connect(h);
    RecordingView& v = h.form().recordingView();
    h.form().FormKeyDown(kF8, false);
    h.run(500);
    // The file is removed while recording goes on, so that stopping cannot save the last rows.
    ASSERT_TRUE(QFile::remove(v.recorder().filePath()));
    h.form().FormKeyDown(kF8, false); // the last lines have nowhere to go
    EXPECT_FALSE(v.recorder().recording());
    // Exactly one box is expected: the error. No "Saved" text follows, and clicking the indicator
    // opens nothing.
    ASSERT_EQ(h.boxes().shown().size(), 1);
    EXPECT_TRUE(h.boxes().shown()[0].text.startsWith(
        QStringLiteral("Error on saving data\r\r\nThe recording has stopped:")));
    EXPECT_EQ(IndicatorText(v), QString());
    ClickIndicator(v);
    EXPECT_TRUE(h.openedDocuments.isEmpty());
}

TEST(RecordingView, AFolderThatTakesNoFileStopsTheRecordingWithAMessage)
{
    Harness h;
    Connect(h);
    const QString folder = h.dir() + QStringLiteral("recordings");
    ASSERT_TRUE(QDir().mkpath(folder));
    // ReadOnlyFolder makes the recordings folder refuse new files, so F8 fails when it tries to
    // create one.
    ReadOnlyFolder readOnly(folder);
    ASSERT_TRUE(readOnly.ok()) << readOnly.why().toStdString();
    h.form().FormKeyDown(kF8, false);
    // A failed start leaves the recorder off, the indicator hidden and one error box shown.
    EXPECT_FALSE(h.form().recordingView().recorder().recording());
    EXPECT_FALSE(h.form().recordingView().Label_recording->isVisibleTo(&h.form()));
    ASSERT_EQ(h.boxes().shown().size(), 1);
    EXPECT_EQ(h.boxes().shown()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(h.boxes().shown()[0].text.startsWith(
        QStringLiteral("Error on saving data\r\r\nThe recording could not be started:")));
    // The program goes on polling.
    h.run(1000);
    EXPECT_TRUE(h.form().IsOnline());
}

TEST(RecordingView, F9PlotsWhatIsPolledUntilItIsClosed)
{
    Harness h;
    Connect(h);
    TForm1& f = h.form();
    f.FormKeyDown(kF9, false);
    // The window comes from the plot library, loaded as the program loads it.
    auto* plot = qobject_cast<PlotWindow*>(f.recordingView().plotWindow());
    ASSERT_NE(plot, nullptr);
    h.run(60 * 1000);
    const qsizetype samples = plot->history().sampleCount();
    // With an answer every 102 ms, 60 s gives about 588 samples, within 2.
    EXPECT_NEAR(double(samples), 60000.0 / 102, 2.0); // an answer every 102 ms, as recorded
    // The chart is laid out before refresh, so the series are filled against a real size.
    QCoreApplication::processEvents(); // lays the chart out
    plot->refresh();
    qsizetype points = 0;
    for (QLineSeries* s : plot->channelSeries(LiveChannel::InputVoltage))
        points += s->count();
    EXPECT_GT(points, 0);
    plot->close(); // deletes it: nothing is fed any more
    // The deferred delete from close runs right away, so plotWindow() can be checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.recordingView().plotWindow(), nullptr);
    h.run(1000);
    f.FormKeyDown(kF9, false); // a new one starts empty
    ASSERT_NE(f.recordingView().plotWindow(), nullptr);
    // A fresh window must not inherit the closed window's history.
    EXPECT_EQ(qobject_cast<PlotWindow*>(f.recordingView().plotWindow())->history().sampleCount(), 0);
}

TEST(RecordingView, TheWindowAndQtxCliWatchCsvWriteTheSameLines)
{
    // The same run of the simulated controller, recorded both ways from the
    // start: the window's F8 pressed before it connects, the watch's --csv.
    const int kLines = 30;
    // Both sides drop the seconds column and keep the header plus kLines rows. The header loses
    // its first name too, the same on both sides.
    auto valuesOnly = [](QStringList lines) {
        for (QString& l : lines)
            l = l.section(QLatin1Char(','), 1); // the seconds go with the time
        return lines.mid(0, kLines + 1);
    };
    // The window stays hidden until F8 is pressed, so the recording is running before the first
    // answer arrives.
    Harness::Options hidden;
    hidden.show = false;
    Harness h(hidden);
    h.form().FormKeyDown(kF8, false);
    h.show();
    ASSERT_TRUE(h.runUntil([&] { return h.form().recordingView().recorder().lineCount() >= kLines; }));
    h.form().recordingView().sBitBtn_record_F8Click();
    const QStringList window = valuesOnly(LinesWithoutTime(h.form().recordingView().recorder().filePath()));

    // The command line gets its own clock, simulated device and port. It starts from the same
    // state as the window's run, so both record the same answers.
    VirtualClock clock;
    sim::Device device;
    SimComPort port{clock, device};
    QTemporaryDir dir;
    CliOptions options;
    options.command = CliCommand::Watch;
    options.csv = dir.filePath(QStringLiteral("watch.csv"));
    std::unique_ptr<CliSession> session = CreateCliSession(clock, port, QStringLiteral("COM1"));
    std::optional<ExitCode> code;
    QString out;
    CliRunner runner(options, *session, clock,
                     CliStreams{[&](const QString& t) { out += t; }, [](const QString&) {}});
    runner.onDone = [&](ExitCode c) { code = c; };
    runner.start();
    // The watch runs until it has printed 30 lines, within 20000 ms of virtual time. Interrupting
    // it must still end with Success.
    ASSERT_TRUE(clock.runUntil([&] { return out.count(QLatin1Char('\n')) >= kLines; }, 20000));
    runner.interrupt();
    EXPECT_EQ(code, ExitCode::Success);
    const QStringList cli = valuesOnly(LinesWithoutTime(options.csv));

    // The window's file must hold the header plus all 30 rows before the two lists are compared
    // line by line.
    ASSERT_EQ(window.size(), kLines + 1);
    EXPECT_EQ(cli, window);
}

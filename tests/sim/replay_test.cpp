// SPDX-License-Identifier: GPL-3.0-or-later
// The recording as qtx-sim replays it: reading (what is refused, and why),
// the answers it gives, and their rhythm in virtual time.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <initializer_list>

#include <sys/stat.h>

#include "harness/QtPrinting.h"
#include "live/LiveAnswers.h"
#include "live/LiveData.h"
#include "live/LiveLog.h"
#include "sim/Device.h"
#include "sim/Replay.h"

using live_answers::Answer;
using live_answers::StartTime;
using live_answers::Words;
using sim::Replay;

namespace {

struct RecordedRow {
    qint64 ms;
    Words words;
};

// A recording as the recorder writes it: its header, and a line per answer.
QByteArray RecordingOf(std::initializer_list<RecordedRow> rows)
{
    QByteArray text = LiveLogHeader().toUtf8();
    for (const RecordedRow& r : rows) {
        const LiveLogRow row{StartTime().addMSecs(r.ms), r.ms, LiveValuesFromAnswer(Answer(r.words), std::nullopt, 0)};
        text += LiveLogLine(row).toUtf8();
    }
    return text;
}

std::optional<Replay> ReplayOf(const QByteArray& text, QString* error)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return Replay::read(buffer, error);
}

// A controller behind a set-up dongle, replaying; requests come at the
// times the test gives.
struct ReplayRig {
    sim::Device device{3};

    explicit ReplayRig(std::optional<Replay> replay)
    {
        device.dongleConfigured = true;
        device.replay = std::move(replay);
    }
    QByteArray ask(char request, qint64 nowMs)
    {
        QByteArray out;
        for (const sim::Chunk& c : device.receive(QByteArray(1, request), Parity::Mark, nowMs))
            out += c.bytes;
        return out;
    }
    // The voltage word of the live-data answer at that time; -1 for none.
    int voltageAt(qint64 nowMs)
    {
        const QByteArray d = ask('D', nowMs);
        if (d.isEmpty())
            return -1;
        EXPECT_EQ(d.size(), 30);
        EXPECT_EQ(d[0], 'D');
        EXPECT_EQ(quint8(d.back()), sim::checksum(d.chopped(1)));
        return quint8(d[1]) * 256 + quint8(d[2]);
    }
};

const char* const kGoodLine = "2026-11-01T14:03:07.123+01:00,0.000,12.3,3000,-10,45,60,2500,1.500,1,1,1,0,,0\n";

QByteArray GoodWith(const char* from, const char* to) { return QByteArray(kGoodLine).replace(from, to); }

} // namespace

TEST(Replay, AnswersCarryTheRecordedValuesAsTheDashboardShowedThem)
{
    // Edges of every word, as the recorder writes them and the dashboard showed them.
    const Words recorded[] = {
        {1234, 3000, 0xFFF6, 45, 60, 2500, 1500, 0x0007},
        {999, 0, 25, 0, 0, 0, 65535, 0x0008},
        {65535, 65535, 0x8000, 65535, 65535, 65535, 7, 0xFFF0},
        {0, 12, 0x7FFF, 100, 100, 800, 0, 0xFFFF},
    };
    QByteArray text = LiveLogHeader().toUtf8();
    std::vector<LiveValues> values;
    for (size_t i = 0; i < std::size(recorded); ++i) {
        values.push_back(LiveValuesFromAnswer(Answer(recorded[i]), 40, 2)); // a pump test ran, two comm errors
        text += LiveLogLine({StartTime().addMSecs(qint64(i) * 1000), qint64(i) * 1000, values.back()}).toUtf8();
    }
    QString error;
    ReplayRig rig(ReplayOf(text, &error));
    ASSERT_TRUE(rig.device.replay) << error.toStdString();
    EXPECT_EQ(rig.device.replay->rows(), 4);
    for (size_t i = 0; i < values.size(); ++i) {
        const QByteArray answer = rig.ask('D', qint64(i) * 1000 + 500);
        const LiveValues shown = LiveValuesFromAnswer(answer, 40, 2);
        for (int c = 0; c < kLiveChannelCount; ++c)
            EXPECT_EQ(shown[size_t(c)], values[i][size_t(c)]) << "row " << i << ", " << ChannelInfo(c).name.toStdString();
    }
    // Everything else stays the simulator's.
    EXPECT_EQ(rig.ask('S', 5000), QByteArray("S" + rig.device.serialNumber).append(char(sim::checksum(
                                      "S" + rig.device.serialNumber))));
}

TEST(Replay, RefusesAFileAtItsFirstBadLineAndOneWithNoRows)
{
    const QByteArray header = LiveLogHeader().toUtf8();
    QByteArray many = header;
    for (int i = 0; i < 1000; ++i)
        many += kGoodLine;
    const struct {
        QByteArray text;
        const char* error; // empty: read
    } cases[] = {
        {header + kGoodLine, ""},
        {header + GoodWith(",12.3,3000,-10,", ",655.3,65535,-32768,")
             + GoodWith(",1.500,1,1,1,0,,0", ",65.535,0,0,0,1,,99"),
         ""},
        {header + "\r\n" + kGoodLine + "\n", ""}, // empty lines are no rows
        {QByteArray(), "line 1: not a recording: its first line is not the header of one"},
        {"Time,Seconds\n" + QByteArray(kGoodLine), "line 1: not a recording: its first line is not the header of one"},
        {header, "no recorded values after the header"},
        {header + "\n\n", "no recorded values after the header"},
        {header + kGoodLine + QByteArray(kGoodLine).left(40), "line 3: fewer fields than the header names"},
        {header + GoodWith(",0.000,", ",0.700,") + GoodWith(",0.000,", ",0.200,"),
         "line 3: the time goes back, to 0.200 s after 0.700 s"},
        {header + GoodWith(",3000,", ",65536,"),
         "line 2: Pump RPM [RPM] 65536 does not fit the live-data answer (0 to 65535)"},
        {header + GoodWith(",-10,", ",-32769,"),
         "line 2: Driver temp. [°C] -32769 does not fit the live-data answer (-32768 to 32767)"},
        {header + GoodWith(",12.3,", ",655.4,"),
         "line 2: Input voltage [V] 655.4 does not fit the live-data answer (0 to 655.35)"},
        {header + GoodWith(",1.500,", ",-0.001,"),
         "line 2: CAN Inj. time [ms] -0.001 does not fit the live-data answer (0 to 65.535)"},
        {header + GoodWith(",1,1,1,0,", ",1,2,1,0,"), "line 2: Pump on [0/1] is 2, not 0 or 1"},
        {header + GoodWith(",1,1,1,0,", ",1,1,1,0.5,"), "line 2: Power interrupted [0/1] is 0.5, not 0 or 1"},
        // The earliest bad line is named, whichever check finds it.
        {header + GoodWith(",3000,", ",-1,") + "x\n", "line 2: Pump RPM [RPM] -1 does not fit the live-data answer "
                                                      "(0 to 65535)"},
        {header + kGoodLine + "x\n" + GoodWith(",3000,", ",-1,"), "line 3: fewer fields than the header names"},
        // Counted on past the pieces the file is read in.
        {many + "x\n", "line 1002: fewer fields than the header names"},
    };
    for (const auto& c : cases) {
        QString error;
        const std::optional<Replay> replay = ReplayOf(c.text, &error);
        const std::string what = c.text.left(60).toStdString() + "...";
        EXPECT_EQ(error.toStdString(), c.error) << what;
        EXPECT_EQ(replay.has_value(), *c.error == '\0') << what;
    }
}

TEST(Replay, OpensNothingButARegularFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString good = dir.filePath(QStringLiteral("good.csv"));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(LiveLogHeader().toUtf8() + kGoodLine) > 0);
    f.close();
    for (const QString& path : {fifo, dir.path(), dir.filePath(QStringLiteral("missing.csv"))}) {
        QString error;
        EXPECT_FALSE(Replay::load(path, &error)) << path.toStdString(); // and returns: a FIFO would block the open
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
    }
    QString error;
    EXPECT_TRUE(Replay::load(good, &error)) << error.toStdString();
}

TEST(Replay, EveryPollerSeesTheRowCurrentAtItsTimeSinceTheFirstPollLoopingOrOnce)
{
    // Rows at 0.1, 0.3 and 0.7 s: current from 0, 200 and 600 ms into the
    // replay; the last held for the mean 300 ms between rows, so a pass is 900 ms.
    const QByteArray text = RecordingOf({{100, {1000}}, {300, {1100}}, {700, {1200}}});
    auto expected = [](qint64 elapsed, bool once) {
        if (once && elapsed >= 900)
            return -1;
        const qint64 t = elapsed % 900;
        return t < 200 ? 1000 : t < 600 ? 1100 : 1200;
    };
    for (const bool once : {false, true}) {
        for (const qint64 periodMs : {30, 100, 250, 420}) {
            SCOPED_TRACE(testing::Message() << "every " << periodMs << " ms" << (once ? ", once" : ""));
            QString error;
            std::optional<Replay> replay = ReplayOf(text, &error);
            ASSERT_TRUE(replay) << error.toStdString();
            EXPECT_EQ(replay->lengthMs(), 900);
            replay->once = once;
            ReplayRig rig(replay);
            // Connecting and reading the settings take their time first.
            EXPECT_EQ(rig.ask('V', 10), QByteArray("VQTXAAC001").append(char(sim::checksum("VQTXAAC001"))));
            const qint64 start = 4321;
            QSet<int> seen;
            for (qint64 elapsed = 0; elapsed < 2500; elapsed += periodMs) {
                const int voltage = rig.voltageAt(start + elapsed);
                EXPECT_EQ(voltage, expected(elapsed, once)) << elapsed << " ms into the replay";
                seen << voltage;
            }
            EXPECT_TRUE(seen.contains(1000) && seen.contains(1100) && seen.contains(1200));
            // Over or not, the controller answers everything else.
            EXPECT_FALSE(rig.ask('V', start + 2600).isEmpty());
        }
    }
    // The edges, to the millisecond.
    QString error;
    ReplayRig rig(ReplayOf(text, &error));
    const qint64 start = 10;
    for (const auto& [elapsed, voltage] : std::initializer_list<std::pair<qint64, int>>{
             {0, 1000}, {199, 1000}, {200, 1100}, {599, 1100}, {600, 1200}, {899, 1200}, {900, 1000}, {1100, 1100}})
        EXPECT_EQ(rig.voltageAt(start + elapsed), voltage) << elapsed;
}

TEST(Replay, ARowAloneOrRowsOfOneTimeHoldForOnePoll)
{
    for (const QByteArray& text : {RecordingOf({{250, {1000}}}), RecordingOf({{250, {900}}, {250, {1000}}})}) {
        QString error;
        std::optional<Replay> replay = ReplayOf(text, &error);
        ASSERT_TRUE(replay) << error.toStdString();
        EXPECT_EQ(replay->lengthMs(), Replay::kPollMs);
        // Of two rows of one time, the later one is current.
        EXPECT_EQ((*replay->at(0))[0], 1000);
        EXPECT_EQ((*replay->at(12345))[0], 1000);
        replay->once = true;
        EXPECT_EQ((*replay->at(Replay::kPollMs - 1))[0], 1000);
        EXPECT_EQ(replay->at(Replay::kPollMs), nullptr);
    }
}

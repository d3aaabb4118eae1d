// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-sim --replay as a user runs it: a small recording replayed on a
// pseudo-terminal, watched by qtx-cli, which records what it saw. Real time,
// every wait bounded.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "live/LiveData.h"
#include "live/LiveLog.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/live/LiveAnswers.h"

namespace {

constexpr int kReplayCommandMs = 30000;
// Rows every half second, two seconds a pass.
constexpr qint64 kReplayRowMs = 500;
constexpr qint64 kReplayPassMs = 2000;
// How far apart the simulator's and qtx-cli's clocks may see one answer.
constexpr qint64 kReplayLeewayMs = 150;

// The channels a controller's answer carries (not the poller's test output
// and comm errors).
constexpr int kAnswerChannels = int(LiveChannel::PowerInterrupted) + 1;

std::vector<LiveLogRow> ReadRecording(const QByteArray& text, LiveLogReadResult* result)
{
    std::vector<LiveLogRow> rows;
    LiveLogReader reader([&](const LiveLogRow& r) { rows.push_back(r); });
    reader.feed(text.constData(), text.size());
    reader.finish();
    *result = reader.result();
    return rows;
}

int RecordedIndex(const std::vector<LiveLogRow>& recorded, const LiveValues& v)
{
    for (size_t i = 0; i < recorded.size(); ++i) {
        if (std::equal(v.begin(), v.begin() + kAnswerChannels, recorded[i].values.begin()))
            return int(i);
    }
    return -1;
}

} // namespace

TEST(ReplayE2E, WatchSeesTheRecordedValuesInTheirRhythmOverAndOver)
{
    QTemporaryDir dir;
    using live_answers::Answer;
    const live_answers::Words words[] = {
        {1210, 0, 21, 10, 0, 900, 1500, 0x0001},
        {1320, 1500, 22, 40, 35, 2100, 3250, 0x0003},
        {1290, 2800, 23, 80, 70, 3900, 6125, 0x0003},
        {1180, 0, 24, 0, 0, 800, 0, 0x000D},
    };
    QByteArray text = LiveLogHeader().toUtf8();
    std::vector<LiveLogRow> recorded;
    for (size_t i = 0; i < std::size(words); ++i) {
        const qint64 ms = 100 + qint64(i) * kReplayRowMs;
        recorded.push_back({live_answers::StartTime().addMSecs(ms), ms,
                            LiveValuesFromAnswer(Answer(words[i]), std::nullopt, 0)});
        text += LiveLogLine(recorded.back()).toUtf8();
    }
    const QString recording = dir.filePath(QStringLiteral("recording.csv"));
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();

    e2e::SimProcess sim(dir.filePath(QStringLiteral("sim.log")));
    ASSERT_TRUE(sim.start({"--replay", recording})) << sim.why().toStdString();

    const QString seen = dir.filePath(QStringLiteral("seen.csv"));
    QProcess cli;
    cli.start(QStringLiteral(QTX_CLI_PATH), {"watch", "--port", sim.port(), "--seconds", "3", "--csv", seen});
    ASSERT_TRUE(cli.waitForFinished(kReplayCommandMs));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

    QFile out(seen);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    LiveLogReadResult result;
    const std::vector<LiveLogRow> answers = ReadRecording(out.readAll(), &result);
    ASSERT_TRUE(result.isLog && result.badLines.isEmpty());
    ASSERT_GE(answers.size(), 10u);
    // Each answer is a recorded row, the one current at its time since the
    // first answer (give or take what lies between the two programs' clocks),
    // past the end of the recording too.
    qint64 lastMs = 0;
    for (const LiveLogRow& a : answers) {
        const qint64 t = a.elapsedMs - answers.front().elapsedMs;
        const int index = RecordedIndex(recorded, a.values);
        ASSERT_GE(index, 0) << "not a recorded row: " << LiveLogLine(a).toStdString();
        auto current = [](qint64 ms) { return int((std::max<qint64>(ms, 0) % kReplayPassMs) / kReplayRowMs); };
        EXPECT_TRUE(index == current(t - kReplayLeewayMs) || index == current(t + kReplayLeewayMs))
            << "row " << index << " at " << t << " ms";
        lastMs = t;
    }
    EXPECT_EQ(RecordedIndex(recorded, answers.front().values), 0);
    EXPECT_GT(lastMs, kReplayPassMs + kReplayRowMs) << "the replay never started over";

    // The dongle says it is a replay.
    cli.start(QStringLiteral(QTX_CLI_PATH), {"info", "--port", sim.port()});
    ASSERT_TRUE(cli.waitForFinished(kReplayCommandMs));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(cli.readAllStandardOutput().startsWith("Dongle:        Q02REPLAY\n"));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// One command on several ports at once, against scripted sessions: a line
// per controller on standard output, the messages headed by their port, a
// progress line per port on a terminal, and the worst code at the end.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

#include "cli/CliOutput.h"
#include "cli/PortRuns.h"
#include "cli/ProgressBoard.h"
#include "harness/TestFiles.h"
#include "platform/Clock.h"
#include "tests/cli/CliTestSupport.h"

using clitest::MapFileFolder;
using clitest::SimWords;

namespace {

// A session on a named port whose listener the test plays.
class PortSession : public CliSession {
public:
    // Every call is recorded in `calls`, so a test can check which ports were opened and which
    // command each port ran, in order.
    explicit PortSession(QString port) : port_(std::move(port)) {}
    void readInfo() override { calls << "readInfo"; }
    void readSettings() override { calls << "readSettings"; }
    void writeSettings(const QByteArray&, const SettingsWords&, bool, bool) override { calls << "writeSettings"; }
    void watch() override {}
    void lockProgram() override {}
    void close() override { calls << "close"; }
    // The recorded result is openFailure. The tests leave it empty for ports that open and set it
    // to a two-line message for a port that cannot.
    QString openPort(const QString& name) override
    {
        calls << "open " + name;
        return openFailure;
    }
    QString portName() const override { return port_; }
    QString portError() const override { return QStringLiteral("Input/output error"); }
    // Tests drive each port through this listener, calling its callbacks as the controller's
    // answers would arrive.
    CliSessionListener& listener() { return *listener_; }

    QString openFailure;
    QStringList calls;

private:
    QString port_;
};

// What a terminal shows after `text`: enough of one to follow the board
// (carriage return, line feed, cursor up and down, clearing).
QStringList Screen(const QString& text)
{
    // The screen starts as one empty row. row and col act as the cursor, and rows are only ever
    // added below the last one.
    QStringList lines{QString()};
    int row = 0, col = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\r') {
            col = 0;
        } else if (c == '\n') {
            col = 0;
            if (++row == lines.size())
                lines << QString();
        } else if (c == '\x1b' && text.mid(i + 1, 1) == "[") {
            int end = i + 2;
            while (end < text.size() && text[end].isDigit())
                ++end;
            const int n = text.mid(i + 2, end - i - 2).toInt();
            const QChar what = text[end];
            if (what == 'A')
                row -= n;
            else if (what == 'B')
                row += n;
            else if (what == 'K' || what == 'J')
                lines[row].truncate(col);
            if (what == 'J')
                lines = lines.mid(0, row + 1);
            // Skips past the final letter, so the sequence prints nothing.
            i = end;
        } else {
            QString& l = lines[row];
            // Overwrites in place: the row is padded with spaces up to col, and the character
            // replaces the one at col. For example, "abc" with col 1 and 'X' becomes "aXc".
            l = l.leftJustified(col).left(col) + c + l.mid(col + 1);
            ++col;
        }
    }
    // Text ending in a newline leaves an empty last row, which a terminal would not show.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

struct Runs {
    Runs(CliOptions options, const QStringList& ports, bool terminal = false)
    {
        CliStreams streams{[this](const QString& t) { out += t; }, [this](const QString& t) { err += t; }, terminal};
        // On a terminal, standard output and messages share one screen, so both go into err and
        // Screen sees them interleaved as drawn.
        if (terminal) // both on the one terminal
            streams.out = streams.err = [this](const QString& t) { err += t; };
        runs = std::make_unique<PortRuns>(
            options, ports, clock, streams,
            [this](const QString& port) {
                // PortRuns owns each session, and the test keeps a raw pointer to it. Sessions are
                // listed in creation order, which the tests expect to match the order of the ports
                // given.
                auto s = std::make_unique<PortSession>(port);
                sessions << s.get();
                return s;
            },
            [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(3600)); });
        runs->backupFolder = backups.filePath("b");
        // The run must end exactly once, and code keeps its final exit code.
        runs->onDone = [this](ExitCode c) {
            EXPECT_FALSE(code.has_value()) << "ended twice";
            code = c;
        };
        // rows records, for each port as it ends, the report row's port and that port's code.
        runs->onPortDone = [this](const CliRunner& runner, ExitCode c) {
            rows << runner.reportRow(c).port + " " + QString::number(ToInt(c));
        };
    }
    CliSessionListener& on(int port) { return sessions[port]->listener(); }

    VirtualClock clock;
    QTemporaryDir backups;
    QList<PortSession*> sessions;
    std::unique_ptr<PortRuns> runs;
    QString out, err;
    QStringList rows;
    std::optional<ExitCode> code;
};

ControllerInfo Controller(const QByteArray& serial)
{
    // The four values are dongle, controller, serial number and access word. The info test shows
    // them in that order, ending with "access word 1".
    return {"Q02CAN105", "QTXAAC001", serial, 1};
}

} // namespace

TEST(CliPortRuns, EachPortRunsItsOwnCommandAndTheWorstCodeEndsTheRun)
{
    MapFileFolder files;
    const QString file = files.write("QTXAAC001", SimWords());
    Runs r(clitest::Command(CliCommand::Write, file), {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"});
    // The first line of this message follows "exit 3:" on standard output. Both lines go to the
    // messages, and the second is indented by the width of "qtx-cli: ".
    r.sessions[2]->openFailure = "COM port not available or USB cable not connected\n/dev/ttyUSB2: No such device";
    r.runs->start();
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(r.sessions[p]->calls, (QStringList{"open /dev/ttyUSB" + QString::number(p), "writeSettings"}));
    // The port that cannot be opened has ended already; the others go on.
    EXPECT_EQ(r.out, "/dev/ttyUSB2: exit 3: COM port not available or USB cable not connected\n");
    EXPECT_EQ(r.err, "/dev/ttyUSB2: qtx-cli: COM port not available or USB cable not connected\n"
                     "/dev/ttyUSB2:          /dev/ttyUSB2: No such device\n");
    ASSERT_TRUE(r.on(1).connected(Controller("QT2")));
    ASSERT_TRUE(r.on(0).connected(Controller("QT1")));
    r.on(1).settingsBeforeWrite(SimWords());
    // Port 1 is lost after its settings were read but before any word was written, so it ends with
    // exit 3 and "No settings word was written."
    r.on(1).failed(SessionFailure::PortLost);
    r.on(0).settingsBeforeWrite(SimWords());
    r.on(0).settingsRead(SimWords());
    // The run is not done while port 0 is still going, even though the other two ports have ended.
    EXPECT_FALSE(r.code.has_value());
    r.on(0).finished();
    EXPECT_EQ(r.out, "/dev/ttyUSB2: exit 3: COM port not available or USB cable not connected\n"
                     "/dev/ttyUSB1: exit 3: Communication is offline: the port /dev/ttyUSB1 is gone: Input/output "
                     "error\n"
                     "/dev/ttyUSB0: exit 0: Wrote the settings of " + file + " into controller QT1 (QTXAAC001): "
                     "verified, all 22 settings words match\n");
    EXPECT_TRUE(r.err.contains("/dev/ttyUSB1: qtx-cli: Communication is offline: the port /dev/ttyUSB1 is gone: "
                               "Input/output error\n/dev/ttyUSB1:          No settings word was written.\n"))
        << r.err.toStdString();
    // The worst of 3, 3 and 0 is 3.
    EXPECT_EQ(r.code, ExitCode::Port);
    // Rows come in the order the ports ended, not the order they were given.
    EXPECT_EQ(r.rows, (QStringList{"/dev/ttyUSB2 3", "/dev/ttyUSB1 3", "/dev/ttyUSB0 0"}));
    // Each controller's backup of its own.
    EXPECT_EQ(BackupStore(r.runs->backupFolder).backups().size(), 2u);
}

TEST(CliPortRuns, ReadSavesEachControllerIntoAFileNamedByItsPort)
{
    MapFileFolder files;
    // "/dev/pts/3" adds "_3" to day.Qtx and COM4 adds "_COM4", so the two controllers land in
    // different files.
    Runs r(clitest::Command(CliCommand::Read, files.dir.filePath("day.Qtx")), {"/dev/pts/3", "COM4"});
    r.runs->start();
    SettingsWords other = SimWords();
    // Changing one word makes the second controller's file differ from the first's, which is
    // checked below.
    other[2] = 0x0B50;
    for (int p = 0; p < 2; ++p) {
        ASSERT_TRUE(r.on(p).connected(Controller("QT" + QByteArray::number(p))));
        r.on(p).settingsRead(p == 0 ? SimWords() : other);
        r.on(p).finished();
    }
    EXPECT_EQ(r.code, ExitCode::Success);
    EXPECT_EQ(r.out, "/dev/pts/3: exit 0: Read the settings of controller QT0 (QTXAAC001) into " +
                         files.dir.filePath("day_3.Qtx") + "\nCOM4: exit 0: Read the settings of controller QT1 "
                         "(QTXAAC001) into " + files.dir.filePath("day_COM4.Qtx") + "\n");
    EXPECT_EQ(ReadAll(files.dir.filePath("day_3.Qtx")).size(), kMapFileSize);
    EXPECT_NE(ReadAll(files.dir.filePath("day_3.Qtx")), ReadAll(files.dir.filePath("day_COM4.Qtx")));
}

TEST(CliPortRuns, CompareAndInfoPutTheirAnswerOnOneLineAndTheDetailsWithTheMessages)
{
    MapFileFolder files;
    SettingsWords other = SimWords();
    // Flipping one bit in word 17 makes A differ in exactly one setting, giving exit 1. Its detail
    // goes to the messages, headed by "A: ".
    other[17] ^= 1;
    const QString file = files.write("QTXAAC001", SimWords());
    Runs compare(clitest::Command(CliCommand::Compare, file), {"A", "B"});
    compare.runs->start();
    ASSERT_TRUE(compare.on(0).connected(Controller("QT1")));
    compare.on(0).settingsRead(other);
    ASSERT_TRUE(compare.on(1).connected(Controller("QT2")));
    compare.on(1).settingsRead(SimWords());
    EXPECT_EQ(compare.out, "A: exit 1: 1 of the settings differ\nB: exit 0: All settings are equal\n");
    EXPECT_TRUE(compare.err.startsWith("A: RPM CAN Id: ")) << compare.err.toStdString();
    EXPECT_EQ(compare.code, ExitCode::Different);

    Runs info(clitest::Command(CliCommand::Info), {"A", "B"});
    info.runs->start();
    ASSERT_TRUE(info.on(1).connected(Controller("QT2")));
    // B finishes before A fails, so B's line is printed first. The worst of 0 and 5 makes the
    // run's code Controller.
    info.on(1).finished();
    info.on(0).failed(SessionFailure::ControllerSilent);
    EXPECT_EQ(info.out, "B: exit 0: Dongle: Q02CAN105; Controller: QTXAAC001; Serial number: QT2; Access level: "
                        "Motor + system diagnostics visible (access word 1)\n"
                        "A: exit 5: Communication is offline: no answer from the controller\n");
    EXPECT_EQ(info.code, ExitCode::Controller);
}

TEST(CliPortRuns, OnATerminalEachPortHasAProgressLineBelowTheMessages)
{
    MapFileFolder files;
    const QString file = files.write("QTXAAC001", SimWords());
    // Port names are padded to one column: "ttyUSB0" gets three spaces and "ttyUSB10" two, so both
    // bars start together.
    Runs r(clitest::Command(CliCommand::Write, file), {"ttyUSB0", "ttyUSB10"}, true);
    r.runs->start();
    ASSERT_TRUE(r.on(0).connected(Controller("QT1")));
    ASSERT_TRUE(r.on(1).connected(Controller("QT2")));
    // 33 of 66 and 11 of 22 are both 50%, which fills 15 of the 30 bar places.
    r.on(0).progress(33, 66);
    r.on(1).progress(11, 22);
    EXPECT_EQ(Screen(r.err), (QStringList{"ttyUSB0   Up_loading [###############...............]  50%",
                                          "ttyUSB10  Down_loading [###############...............]  50%"}));
    r.on(1).note("ECU is newer then the PC software");
    r.on(0).progress(66, 66);
    r.on(1).failed(SessionFailure::ControllerSilent);
    // Messages and exit lines scroll above the board. The board keeps a line for every port, and a
    // port that has ended shows "ended: exit 5" in place of its bar.
    EXPECT_EQ(Screen(r.err),
              (QStringList{"ttyUSB10: qtx-cli: ECU is newer then the PC software",
                           "ttyUSB10: qtx-cli: Communication is offline: no answer from the controller",
                           "ttyUSB10:          No settings word was written.",
                           "ttyUSB10: exit 5: Communication is offline: no answer from the controller",
                           "ttyUSB0   Up_loading [##############################] 100%",
                           "ttyUSB10  ended: exit 5"}));
}

TEST(CliPortRuns, ExitCodesWorstIsTheHighest)
{
    // Worst returns the higher of the two codes, e.g. Verify (9) over Port (3).
    EXPECT_EQ(Worst(ExitCode::Success, ExitCode::Different), ExitCode::Different);
    EXPECT_EQ(Worst(ExitCode::Verify, ExitCode::Port), ExitCode::Verify);
    EXPECT_EQ(Worst(ExitCode::Interrupted, ExitCode::File), ExitCode::Interrupted);
    EXPECT_EQ(Worst(ExitCode::Success, ExitCode::Success), ExitCode::Success);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-cli as a user runs it: the real executable, without a display, against
// qtx-sim on a pseudo-terminal. Every wait is bounded and ends as soon as the
// program has.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/CliCommandLine.h"
#include "cli/CliOutput.h"
#include "cli/ExitCodes.h"
#include "cli/PortChoice.h"
#include "live/LiveLog.h"
#include "platform/DiagnosticsLog.h"
#include "platform/SerialPorts.h"
#include "settings/BackupStore.h"
#include "settings/MapFile.h"
#include "sim/Device.h"
#include "tests/cli/CliTestSupport.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/harness/TestFiles.h"

using clitest::SimWords;

namespace {

// Far beyond what a command needs on an idle machine, so a loaded one passes too.
constexpr int kCommandMs = 30000;

struct CliResult {
    int code = -1;
    QString out, err;
    qint64 ms = 0;
};

// Runs qtx-cli from `program` (the built one unless given) with no display,
// in the test's environment as `adjust` changes it.
CliResult RunCli(const QStringList& args, const QString& program = QStringLiteral(QTX_CLI_PATH),
                 const std::function<void(QProcessEnvironment&)>& adjust = {})
{
    // Starts the program, waits up to kCommandMs for it to end, and collects its exit code, both
    // streams and the time it took; `adjust` lets a test add variables such as XDG_DATA_HOME.
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these three variables takes the display session away from the child, so every run
    // shows the command works without one; they go before `adjust`, which may set any of them
    // back.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (adjust)
        adjust(env);
    cli.setProcessEnvironment(env);
    QElapsedTimer elapsed;
    elapsed.start();
    // A program that fails to start makes waitForFinished return false at once, so it ends up in
    // the timeout branch below with code -1.
    cli.start(program, args);
    CliResult r;
    // On timeout the child is killed and reaped before returning, so no program outlives the test;
    // whatever it had printed is dropped.
    if (!cli.waitForFinished(kCommandMs)) {
        cli.kill();
        cli.waitForFinished(kCommandMs);
        r.err = QStringLiteral("did not end within %1 ms").arg(kCommandMs);
        return r;
    }
    r.ms = elapsed.elapsed();
    // A crash and a timeout both give -1; err tells them apart.
    r.code = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    r.out = QString::fromUtf8(cli.readAllStandardOutput());
    r.err += QString::fromUtf8(cli.readAllStandardError());
    return r;
}

// Turns a run into the text gtest prints after a failed expectation, e.g. "exit 3\nout: \nerr:
// qtx-cli: ..." for a port error.
std::string Shown(const CliResult& r)
{
    return "exit " + std::to_string(r.code) + "\nout: " + r.out.toStdString() + "\nerr: " + r.err.toStdString();
}

// The words of a map file, or none when it cannot be read.
std::optional<SettingsWords> MapFileWords(const QString& path, QByteArray* identification = nullptr)
{
    // Reads the whole file at once and decodes it with the map-file helpers, so tests compare
    // settings words rather than bytes.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    bool ok = false;
    // The identification is decoded only when asked for; its ok flag is overwritten by the first
    // page's, so only the pages decide whether words come back.
    if (identification)
        *identification = MapFileIdentification(bytes, &ok);
    SettingsWords words{};
    // Pages run from 1 to kSettingsPages inclusive; one unreadable page, or one that PutPageWords
    // refuses, gives nullopt, so a half-decoded file never compares equal to a full set of words.
    for (int page = 1; page <= kSettingsPages; ++page) {
        const QByteArray pageBytes = MapFilePage(bytes, page, &ok);
        if (!ok || !PutPageWords(words, page, pageBytes))
            return std::nullopt;
    }
    return words;
}

// Runs one qtx-sim per test on a pseudo-terminal, with the test's files, the simulator's log and
// its settings image in a temporary folder of the test's own; cli runs the built qtx-cli against
// it.
class CliE2E : public ::testing::Test {
protected:
    // Each call makes a new SimProcess and releases the previous one, so a loop over cases gets a
    // fresh controller per case; seed 7 keeps its values the same from run to run. Returns false,
    // with a failure already recorded, when the simulator does not come up.
    bool startSim(const QStringList& args = {})
    {
        // Every simulator of a test logs to the same sim.log path.
        sim_ = std::make_unique<e2e::SimProcess>(dir_.filePath(QStringLiteral("sim.log")));
        if (!sim_->start(QStringList{"--seed", "7", "--save-image", imagePath()} + args)) {
            ADD_FAILURE() << "qtx-sim: " << sim_->why().toStdString();
            return false;
        }
        return true;
    }
    // Ends the simulator, which then saves its settings image.
    void stopSim() { sim_->stop(); }
    // The same path for every simulator of a test, so in a loop each stop overwrites the image the
    // case before left.
    QString imagePath() const { return dir_.filePath(QStringLiteral("image.Qtx")); }
    // The port follows the command and any further arguments follow the port, so the map file
    // comes after --port here; the program takes positional arguments after options.
    CliResult cli(const QString& command, const QStringList& more = {})
    {
        return RunCli(QStringList{command, "--port", sim_->port()} + more);
    }
    // The requests this simulator received, as text and in the order they came, over every command
    // run against it since startSim, not only the last.
    QStringList wire() const { return e2e::texts(sim_->requests()); }

    // Declared before sim_, so C++ destroys sim_ first and the simulator is gone before its folder
    // is removed.
    QTemporaryDir dir_;
    std::unique_ptr<e2e::SimProcess> sim_;
};

} // namespace

TEST(CliE2ENoController, HelpAndVersionNeedNoDisplay)
{
    const CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.code, 0) << Shown(help);
    // The expected help comes from the same parser the program calls, so only its reaching
    // standard output whole is checked, whatever the wording.
    EXPECT_EQ(help.out, ParseCliCommandLine({"qtx-cli", "--help"}).answer);
    EXPECT_EQ(help.err, QString());
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.code, 0) << Shown(version);
    // Only the start is fixed: the version and the licence's name.
    EXPECT_TRUE(version.out.startsWith("qtx-cli A1.05\nLicense GPL-3.0-or-later: ")) << Shown(version);
}

TEST(CliE2ENoController, UsageErrorsNameTheProblemAndEndWithTheUsageCode)
{
    // Each argument list with the exact text standard error must hold; every case exits with the
    // Usage code and prints nothing on standard output.
    const struct {
        QStringList args;
        QString err;
    } cases[] = {
        {{}, "qtx-cli: no command given (see qtx-cli --help)\n"},
        {{"upload"}, "qtx-cli: unknown command 'upload' (see qtx-cli --help)\n"},
        {{"info", "--simulat"}, "qtx-cli: unknown option '--simulat' (see qtx-cli --help)\n"},
        {{"read"}, "qtx-cli: read needs the map file: qtx-cli read FILE.Qtx (see qtx-cli --help)\n"},
        {{"watch", "--seconds", "two"},
         "qtx-cli: --seconds takes a whole number from 1 to 2000000, not 'two' (see qtx-cli --help)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.code, ToInt(ExitCode::Usage)) << Shown(r);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, QString());
    }
}

TEST(CliE2ENoController, PortsListsTheSystemsPorts)
{
    const CliResult r = RunCli({"ports"});
    EXPECT_EQ(r.code, 0) << Shown(r);
    // The expected text is built in the test process from the same listing and formatter, so only
    // the way the command prints it is checked.
    EXPECT_EQ(r.out, PortsText(SerialPortDetails()));
    EXPECT_EQ(r.err, QString());
}

TEST(CliE2ENoController, APortThatDoesNotExistEndsWithThePortCode)
{
    QTemporaryDir dir;
    // A path inside a fresh temporary folder, so no device of that name exists.
    const QString port = dir.filePath(QStringLiteral("ttyUSB9"));
    // Three commands that open the port, one of which names a map file to save.
    for (const QStringList& args : {QStringList{"info"}, {"read", dir.filePath("a.Qtx")}, {"lock"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult r = RunCli(args + QStringList{"--port", port});
        EXPECT_EQ(r.code, ToInt(ExitCode::Port)) << Shown(r);
        // The port's line is indented by nine spaces, the width of "qtx-cli: ", so it stands under
        // the message; the system's reason follows after ": ".
        EXPECT_TRUE(r.err.startsWith("qtx-cli: COM port not available or USB cable not connected\n         " + port +
                                     ": "))
            << Shown(r);
        // A read whose port cannot be opened must leave no map file behind.
        EXPECT_FALSE(QFile::exists(dir.filePath("a.Qtx")));
    }
}

TEST(CliE2ENoController, TheSavedPortIsTheOneInComIniBesideTheProgram)
{
    // A copy of the program beside a com.ini that names a port which is not there.
    sim::ScratchProgramFolder folder(QStringLiteral("/tmp/qcXXXXXX"));
    // The scratch folder comes from the /tmp pattern; the error is expected to name linkPath, the
    // port its com.ini holds.
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(folder.writeComIni());
    const QString exe = folder.filePath(QStringLiteral("qtx-cli"));
    // The copy runs from the scratch folder, so the com.ini it looks for is the one beside it, not
    // one beside the built program.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QTX_CLI_PATH), exe));
    const CliResult r = RunCli({"info"}, exe);
    EXPECT_EQ(r.code, ToInt(ExitCode::Port)) << Shown(r);
    // Only the port's line is checked: the program took its port from com.ini without being told
    // one.
    EXPECT_TRUE(r.err.contains("\n         " + folder.linkPath() + ": ")) << Shown(r);
}

TEST(CliE2ENoController, CtrlCEndsAWatchInOrder)
{
    QProcess cli;
    // --simulate needs no qtx-sim, so this runs without a pseudo-terminal.
    cli.start(QStringLiteral(QTX_CLI_PATH), {"--simulate", "watch"});
    ASSERT_TRUE(cli.waitForStarted(kCommandMs));
    QByteArray out;
    // Two lines mean the watch has answered at least twice; if the program ended first the wait
    // stops early and the assertion below reports it.
    const bool printed = e2e::waitUntil(
        [&] {
            out += cli.readAllStandardOutput();
            return out.count('\n') >= 2 || cli.state() == QProcess::NotRunning;
        },
        kCommandMs);
    ::kill(pid_t(cli.processId()), SIGINT);
    // The wait after SIGINT is bounded; a watch that ignores the signal is killed so the test
    // still ends.
    const bool ended = cli.waitForFinished(kCommandMs);
    if (!ended)
        cli.kill();
    ASSERT_TRUE(printed && ended) << out.toStdString() << cli.readAllStandardError().toStdString();
    // NormalExit with code 0: Ctrl+C ends a watch as a success, not as a death by signal.
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    // Every line whole: the watch ended between two answers.
    out += cli.readAllStandardOutput();
    EXPECT_TRUE(out.endsWith("\n")) << out.toStdString();
}

TEST(CliE2ENoController, AWatchReadThroughHeadEndsWithTheFileCodeOnceHeadHasItsLines)
{
    // SIGPIPE used to end it unflushed, as if killed.
    for (const char* csv : {"", "--csv -"}) {
        SCOPED_TRACE(csv);
        QProcess shell;
        // bash -c takes the argument after the script as $0, so the program path reaches the
        // script quoted; PIPESTATUS[0] is qtx-cli's own exit code, which the pipeline's status
        // would hide, and it is all that reaches standard output since head's goes to /dev/null.
        // The empty csv case runs the plain watch, the other sends CSV to standard output.
        shell.start(QStringLiteral("bash"),
                    {"-c", QStringLiteral("\"$0\" --simulate watch %1 | head -n 3 >/dev/null; echo \"${PIPESTATUS[0]}\"")
                               .arg(QLatin1String(csv)),
                     QStringLiteral(QTX_CLI_PATH)});
        const bool ended = shell.waitForFinished(kCommandMs);
        if (!ended)
            shell.kill();
        // head stops reading after three lines; a watch that never noticed would run on until
        // killed here.
        ASSERT_TRUE(ended) << "still watching after head had gone";
        const QString err = QString::fromUtf8(shell.readAllStandardError());
        EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()).trimmed(), QString::number(ToInt(ExitCode::File)))
            << err.toStdString();
        // The program names itself on standard error when its output is lost.
        EXPECT_TRUE(err.startsWith("qtx-cli: ")) << err.toStdString();
    }
}

TEST(CliE2ENoController, AFifoInPlaceOfTheLogHangsNoCommand)
{
    // A state folder of the test's own, handed over through XDG_STATE_HOME; the log's path in it
    // is made a FIFO with no reader, and an open for writing on such a FIFO waits for a reader.
    QTemporaryDir state;
    ASSERT_TRUE(QDir().mkpath(state.filePath("qtx-tool")));
    // 0600: readable and writable by the test's user only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(state.filePath("qtx-tool/qtx-cli.log")).constData(), 0600), 0);
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    cli.setProcessEnvironment(env);
    // A simulated info needs no controller, so only the log could hold it up.
    cli.start(QStringLiteral(QTX_CLI_PATH), {"--simulate", "info"});
    const bool ended = cli.waitForFinished(kCommandMs);
    if (!ended) {
        cli.kill();
        cli.waitForFinished(kCommandMs);
    }
    ASSERT_TRUE(ended) << "waited for a reader of the log";
    // The command succeeds and prints its answer although its log cannot be used.
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(cli.readAllStandardOutput().contains("Serial number: QT240117"));
    EXPECT_FALSE(QFileInfo(state.filePath("qtx-tool/qtx-cli.log")).isFile()) << "the FIFO is left as it was";
}

// The commands that talk to the controller, over the pseudo-terminal.

TEST_F(CliE2E, ReadThenWriteOfTheSameFileLeavesTheControllerAsItWas)
{
    ASSERT_TRUE(startSim());
    const QString file = dir_.filePath(QStringLiteral("read.Qtx"));
    // The read saves the controller's four pages as a map file carrying the controller's
    // identification.
    const CliResult read = cli("read", {file});
    ASSERT_EQ(read.code, 0) << Shown(read);
    QByteArray identification;
    EXPECT_EQ(MapFileWords(file, &identification), SimWords());
    EXPECT_EQ(identification, "QTXAAC001");

    // Writing back the file just read changes nothing on the controller; the image saved at
    // stopSim shows it.
    const CliResult write = cli("write", {file});
    ASSERT_EQ(write.code, 0) << Shown(write);
    stopSim();
    EXPECT_EQ(MapFileWords(imagePath()), SimWords());
}

TEST_F(CliE2E, PageAnswersThatComeLateOrSpoiledAreNeverSavedAsAnotherPage)
{
    // A read's requests: 1-7 the dongle and the controller's identification,
    // 8-11 the four settings pages. Late answers queue behind each other as
    // on a real dongle: three answers to page 3 (after a stray byte made it
    // go out again) once came in where page 4 was due, and were saved as it.
    const struct {
        const char* what;
        QStringList faults;
    } cases[] = {
        {"a stray byte after page 2, then page 3 answered late each time", {"late-stray@9", "delay@10x3"}},
        {"page 1 answered late twice", {"delay@8x2"}},
        {"a 'Y' where page 3 was due", {"passing-letter@10"}},
        {"page 2 answered with a valid answer and more", {"long-valid@9"}},
        {"page 4 answered in single bytes", {"byte-by-byte@11"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each named error becomes one --fault option of the simulator, in the table's order.
        QStringList args;
        for (const QString& f : c.faults)
            args << "--fault" << f;
        // A new simulator per case, so one case's late answers cannot reach the next.
        ASSERT_TRUE(startSim(args));
        const QString file = dir_.filePath(QStringLiteral("read.Qtx"));
        // Removed so a file from the case before cannot pass for this one.
        QFile::remove(file);
        // --no-backup keeps these reads out of the user's backups.
        const CliResult read = cli("read", {file, "--no-backup"});
        stopSim();
        // On failure the whole wire, joined by " | ", shows where the answers came in.
        ASSERT_EQ(read.code, 0) << Shown(read) << "\n" << wire().join(" | ").toStdString();
        // The image is what the controller held; the file equals it only if every page was saved
        // as the page it answers.
        EXPECT_EQ(MapFileWords(file), MapFileWords(imagePath())) << wire().join(" | ").toStdString();
    }
}

TEST_F(CliE2E, TheSessionGoesToTheLogForSupportNotToStandardError)
{
    ASSERT_TRUE(startSim());
    // The test expects the log at DiagnosticsLogFolder() as the test process sees it; RunCli
    // passes this environment on, less the display variables.
    const QString logPath = DiagnosticsLogFolder() + QStringLiteral("qtx-cli.log");
    // Removed first, so the lines checked below come from this run.
    QFile::remove(logPath);
    const CliResult info = cli("info");
    ASSERT_EQ(info.code, 0) << Shown(info);
    // Logging categories such as qtx.cli and qtx.link must not show on standard error.
    EXPECT_FALSE(info.err.contains(QStringLiteral("qtx."))) << Shown(info);
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << logPath.toStdString();
    const QString text = QString::fromUtf8(log.readAll());
    // One line each for the start, the connection, the controller's identification and the exit
    // code; the time in front of each is not checked.
    for (const char* expected : {" info qtx.cli: qtx-cli A1.05 started on ", " info qtx.link: connecting on ",
                                 " info qtx.link: controller \"QTXAAC001\"", " info qtx.cli: ended with exit code 0"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(CliE2E, WritePutsTheTwentyTwoWordsAndTheRestartOnTheWire)
{
    // Three words differ from what the simulator holds, so the saved image proves the written
    // values arrived, not only that requests went out.
    SettingsWords words = SimWords();
    words[2] = 0x0A55;  // pump min 10 %, max 85 %
    words[22] = 0x0123; // injection time CAN id
    words[30] = 0x0C08;
    // BuildMapFile takes ints; any slot of w past the settings words stays 0.
    std::array<int, 32> w{};
    std::copy(words.begin(), words.end(), w.begin());
    const QString file = dir_.filePath(QStringLiteral("write.Qtx"));
    QFile f(file);
    // A short write fails the test here rather than later as an unreadable file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(BuildMapFile("QTXAAC001", w)) == kMapFileSize);
    f.close();

    ASSERT_TRUE(startSim());
    const CliResult r = cli("write", {file});
    ASSERT_EQ(r.code, 0) << Shown(r);
    stopSim();
    QStringList writes;
    // Addresses 0 to 5 and 16 to 31: 6 + 16 = 22 words, in the order the expectation below
    // requires; 6 to 15 are never written.
    for (int a : {0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31})
        writes << e2e::wordWrite(a, words[a]);
    QStringList onWire;
    // Only word writes and the restart are kept; identification and page reads in between are
    // dropped.
    for (const QString& request : wire()) {
        if (request.startsWith("M 43 ") || request == "M 52")
            onWire << request;
    }
    // The 22 writes in address order, then one restart, with nothing of these kinds before,
    // between or after.
    EXPECT_EQ(onWire, writes + QStringList{"M 52"});
    // Words 6 to 15 still match because the file holds the simulator's own values there.
    EXPECT_EQ(MapFileWords(imagePath()), words);
}

TEST_F(CliE2E, AWriteTheControllerStoresDifferentlyEndsWithTheVerifyCode)
{
    // --misstore-word 17 makes the simulator keep word 17 otherwise than written, which the
    // read-back reports as RPM CAN Id.
    ASSERT_TRUE(startSim({"--misstore-word", "17"}));
    const QString file = dir_.filePath(QStringLiteral("read.Qtx"));
    // The file holds what the controller holds, so the write changes nothing yet still fails its
    // read-back.
    ASSERT_EQ(cli("read", {file}).code, 0);
    const CliResult r = cli("write", {file});
    EXPECT_EQ(r.code, ToInt(ExitCode::Verify)) << Shown(r);
    EXPECT_TRUE(r.err.contains("RPM CAN Id: written")) << Shown(r);
    // Page 2 read by the read, by the write's read first (its backup) and by its read-back.
    EXPECT_EQ(wire().count("M 5A 00 10 00 06 70"), 3) << wire().join(" | ").toStdString();

    // Same controller, same file: without the read-back the write reports success.
    const CliResult unchecked = cli("write", {file, "--no-verify"});
    EXPECT_EQ(unchecked.code, 0) << Shown(unchecked);
}

TEST_F(CliE2E, CompareSetsAFileBesideTheControllerOrAnotherFile)
{
    ASSERT_TRUE(startSim());
    const QString file = dir_.filePath(QStringLiteral("held.Qtx"));
    ASSERT_EQ(cli("read", {file}).code, 0);
    // A file just read from the same controller: exit 0 and one summary line.
    const CliResult equal = cli("compare", {file});
    EXPECT_EQ(equal.code, 0) << Shown(equal);
    EXPECT_EQ(equal.out, "All settings are equal\n") << Shown(equal);

    SettingsWords words = *MapFileWords(file);
    // Flips the lowest bit of word 2, which changes exactly one setting, the max pump current.
    words[2] ^= 1; // max pump current
    std::array<int, 32> w{};
    std::copy(words.begin(), words.end(), w.begin());
    const QString changed = dir_.filePath(QStringLiteral("changed.Qtx"));
    QFile f(changed);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(BuildMapFile("QTXAAC001", w)) == kMapFileSize);
    f.close();
    const CliResult different = cli("compare", {changed});
    EXPECT_EQ(different.code, ToInt(ExitCode::Different)) << Shown(different);
    // The changed file's name, without its folder, starts the line of the differing setting.
    EXPECT_TRUE(different.out.startsWith("max pump current : changed.Qtx ")) << Shown(different);
    EXPECT_TRUE(different.out.endsWith("1 of the settings differ\n")) << Shown(different);

    // Two files and no --port: no controller is involved, and the differing files give the same
    // Different code.
    const CliResult files = RunCli({"compare", file, changed});
    EXPECT_EQ(files.code, ToInt(ExitCode::Different)) << Shown(files);
}

TEST_F(CliE2E, WatchForTwoSecondsPrintsAboutTwentyLinesOfTheSimulatorsValues)
{
    ASSERT_TRUE(startSim());
    const CliResult r = cli("watch", {"--seconds", "2"});
    ASSERT_EQ(r.code, 0) << Shown(r);
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // A poll 100 ms after each answer: 20 in two seconds, less what the
    // answers and a loaded machine take.
    EXPECT_GE(lines.size(), 14) << Shown(r);
    // At most twenty answered polls in two seconds, plus one answered as the time ran out, gives
    // 21; the lower bound 14 leaves about a third for answer times and load.
    EXPECT_LE(lines.size(), 21) << Shown(r);
    // 13.30 to 13.70 V, the pump standing still, the enable pin active, and
    // the power interruption the simulator reports until it is restarted.
    static const QRegularExpression line(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}([+-]\\d\\d:\\d\\d|Z) \\| Input voltage 13\\.[3-7] V \\| "
        "Pump RPM 0 RPM \\| Driver temp\\. -?\\d+ °C \\| Input load \\d+ % \\| Pump output 0 % \\| "
        "CAN RPM \\d+ RPM \\| CAN Inj\\. time \\d+\\.\\d{3} ms \\| lamps: Enable pin \\| Power to the System was interruped !!!$"));
    // Each line: an ISO time with milliseconds and an offset, then the values separated by " | ",
    // matched as the program prints them.
    for (const QString& l : lines)
        EXPECT_TRUE(line.match(l).hasMatch()) << l.toStdString();
    // One line per answer; the last poll may have been on its way at the end.
    const int polls = int(wire().count("M 44"));
    // At least one poll per line; at most one more, sent but not answered before the end.
    EXPECT_GE(polls, lines.size());
    EXPECT_LE(polls, lines.size() + 1);
}

TEST_F(CliE2E, ASilentControllerEndsWithTheNoAnswerCodeWithinTheErrorLimit)
{
    // --silent-controller: the dongle answers, the controller never does.
    ASSERT_TRUE(startSim({"--silent-controller"}));
    const CliResult r = cli("info");
    EXPECT_EQ(r.code, ToInt(ExitCode::Controller)) << Shown(r);
    // The dongle answers in Space parity; the controller's identification
    // is asked six times, 500 ms apart, and then the link gives up.
    const QStringList w = wire();
    EXPECT_EQ(w.count("M 56"), 6) << w.join(" | ").toStdString();
    // Six asks 500 ms apart have five gaps between them, so at least 2500 ms pass; 10 s bounds a
    // link that would keep asking.
    EXPECT_GE(r.ms, 2500);
    EXPECT_LT(r.ms, 10000);
}

// The device vanishes (the simulator killed, as an adapter unplugged) at a
// moment the wire shows: the command ends with the port code and the
// system's reason, and a write says how far it came.
TEST_F(CliE2E, APortVanishingEndsTheCommandWithThePortCode)
{
    const struct {
        const char* name;
        QStringList args;
        int pollsAfterRestart; // the simulator is killed once the wire shows as many
        QString said;
    } cases[] = {
        // A poll after the restart: its answer has come in.
        {"write, after the restart's answer", {"write", "FILE", "--no-backup"}, 1,
         "All 22 settings words were written; the restart was answered; the settings were not verified."},
        {"watch", {"watch"}, 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh simulator each case, since the one before was killed.
        ASSERT_TRUE(startSim());
        clitest::MapFileFolder files;
        QStringList args = c.args;
        // FILE stands for a map file of the simulator's own settings, so the write changes
        // nothing; the watch has no FILE and is left as given.
        args.replaceInStrings("FILE", files.write("QTXAAC001", SimWords()));
        QProcess cli;
        // Started directly, not through RunCli, so the test can act while the command runs.
        cli.start(QStringLiteral(QTX_CLI_PATH), args + QStringList{"--port", sim_->port()});
        ASSERT_TRUE(cli.waitForStarted(kCommandMs));
        ASSERT_TRUE(e2e::waitUntil(
                        [&] {
                            const QStringList w = wire();
                            const bool write = c.args.first() == "write";
                            // For a write only polls after the first restart count: before the
                            // restart is sent indexOf gives -1, and -1 + 1 = 0 would count every
                            // poll, so the second clause holds the wait until M 52 is on the wire.
                            // A watch counts polls from the start.
                            return w.mid(write ? int(w.indexOf("M 52")) + 1 : 0).count("M 44") >= c.pollsAfterRestart &&
                                   (!write || w.contains("M 52"));
                        },
                        kCommandMs))
            << wire().join(" | ").toStdString();
        // Killing the simulator takes the pseudo-terminal away under the running command, as an
        // unplugged adapter would.
        sim_->kill();
        const bool ended = cli.waitForFinished(kCommandMs);
        if (!ended)
            cli.kill();
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        ASSERT_TRUE(ended) << "did not end; " << err.toStdString();
        EXPECT_EQ(cli.exitCode(), ToInt(ExitCode::Port)) << err.toStdString();
        // sim_ still knows its port after the kill, so the message can be matched against it.
        EXPECT_TRUE(err.contains("Communication is offline: the port " + sim_->port() + " is gone: "))
            << err.toStdString();
        // The watch case expects an empty string, which every text contains, so only the write's
        // progress line is checked.
        EXPECT_TRUE(err.contains(c.said)) << err.toStdString();
    }
}

TEST_F(CliE2E, AControllerSilentAfterItsRestartEndsTheWriteWithTheNoAnswerCode)
{
    // The restart answered, then nothing: the command once waited for a
    // read-back that never began, until it was killed.
    ASSERT_TRUE(startSim({"--fault", "silent-after-restart"}));
    clitest::MapFileFolder files;
    // A file of the controller's own settings and no backup, so the requests are only
    // identification, word writes and the restart.
    const CliResult r = cli("write", {files.write("QTXAAC001", SimWords()), "--no-backup"});
    EXPECT_EQ(r.code, ToInt(ExitCode::Controller)) << Shown(r);
    // The progress line says how far the write came: every word, the restart, no read-back.
    EXPECT_TRUE(r.err.contains(
        "All 22 settings words were written; the restart was answered; the settings were not verified."))
        << Shown(r);
    EXPECT_TRUE(wire().contains("M 52")) << wire().join(" | ").toStdString();
}

// --- Refusals, backups and output (one block) ---

namespace {

// Outcome of RunWithStandardOutput; unlike CliResult it holds no standard output, which goes
// wherever the caller's descriptor leads.
struct Ran {
    int code = -1; // -1: ended by a signal, -2: did not end in time
    QString err;
    qint64 ms = 0;
};

// Runs `program` with its standard output on `stdoutFd` and no display, as
// a shell starts it (SIGPIPE at its default); standard error is read until
// the program closes it.
Ran RunWithStandardOutput(const QString& program, const QStringList& args, int stdoutFd)
{
    // argv[0] is the program's path itself; execve does not search PATH, so `program` must be a
    // path to the file.
    QList<QByteArray> argBytes{QFile::encodeName(program)};
    for (const QString& a : args)
        argBytes << a.toLocal8Bit();
    // These pointers point into argBytes and envBytes, which stay alive and unchanged until
    // execve.
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QList<QByteArray> envBytes;
    // environ is the test's own environment, copied less the same three display variables RunCli
    // removes.
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("DISPLAY=") && !entry.startsWith("WAYLAND_DISPLAY=") &&
            !entry.startsWith("QT_QPA_PLATFORM="))
            envBytes << entry;
    }
    std::vector<char*> envp;
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Ran r;
    int errPipe[2];
    // O_CLOEXEC keeps both ends of the pipe out of the program; dup2 below gives the child a copy
    // of the write end as standard error, and a copy made by dup2 does not carry the flag. If the
    // pipe cannot be made the result is code -1 with no error text.
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return r;
    QElapsedTimer elapsed;
    elapsed.start();
    // If fork fails pid is -1: the loop, the kill and waitpid are all skipped and the code becomes
    // -2.
    const pid_t pid = ::fork();
    // In the child: descriptors put in place, SIGPIPE back to its default as a shell leaves it,
    // then execve; if that fails, _exit(127) ends the child without the parent's cleanup.
    if (pid == 0) {
        ::dup2(stdoutFd, STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(errPipe[1]);
    QByteArray err;
    bool ended = false;
    // With the parent's write end closed, the pipe reads end of file once the program, and
    // anything it started with that descriptor, has closed standard error; each poll waits only
    // for what is left of kCommandMs, and a poll that times out or fails leaves ended false.
    while (pid > 0 && elapsed.elapsed() < kCommandMs) {
        pollfd pfd{errPipe[0], POLLIN, 0};
        if (::poll(&pfd, 1, int(kCommandMs - elapsed.elapsed())) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(errPipe[0], buffer, sizeof buffer);
        // n == 0 is end of file; a read error is taken as an end too.
        if (n <= 0) {
            ended = true;
            break;
        }
        err.append(buffer, n);
    }
    ::close(errPipe[0]);
    // Still running after kCommandMs: killed, then reaped below.
    if (!ended && pid > 0)
        ::kill(pid, SIGKILL);
    int status = 0;
    // waitpid reaps the child whenever there was one, so no zombie is left.
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    r.ms = elapsed.elapsed();
    // -2 when standard error never closed in time, the exit code on a normal exit, -1 on a signal;
    // with SIGPIPE at its default, a program that lets a broken pipe kill it shows -1 here rather
    // than the File code.
    r.code = !ended ? -2 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = QString::fromUtf8(err);
    return r;
}

// The words a map file of the simulator's settings with pump min and max changed holds.
SettingsWords ChangedWords()
{
    SettingsWords words = SimWords();
    // Word 2 holds two settings, min in the high byte and max in the low: 0x0A55 is 0x0A = 10 and
    // 0x55 = 85, so this one word makes two changed settings in the dry run and the report.
    words[2] = 0x0A55;
    return words;
}

// Returns the path on success and an empty string if the file cannot be opened or is written
// short, so a caller can assert on isEmpty.
QString WriteMapFile(const QString& path, const QByteArray& identification, const SettingsWords& words)
{
    std::array<int, 32> w{};
    std::copy(words.begin(), words.end(), w.begin());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(BuildMapFile(identification, w)) != kMapFileSize)
        return QString();
    return path;
}

// The backups a run kept, in a user data folder of its own.
std::vector<Backup> BackupsIn(const QString& dataHome)
{
    // The backup folder under a data home, matched to the XDG_DATA_HOME a test hands the program.
    return BackupStore(dataHome + QStringLiteral("/qtx-tool/backups")).backups();
}

} // namespace

// A script must never take lost output for success: a full disk, or a pipe
// whose reader has gone (| head).
TEST(CliE2ENoController, LostOutputEndsWithTheFileCodeAndAWriteError)
{
    struct stat st {};
    // Only a character device at /dev/full is used; writes to it fail with no space left on the
    // device.
    const bool haveFull = ::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
    const int full = haveFull ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1; // opened only, never made
    // A pipe whose read end is closed at once: every write to the other end fails with a broken
    // pipe; one pipe serves each case.
    int closedPipe[2];
    ASSERT_EQ(::pipe2(closedPipe, O_CLOEXEC), 0);
    ::close(closedPipe[0]);
    // Both programs must report lost output the same way.
    const QString cli = QStringLiteral(QTX_CLI_PATH), tool = QStringLiteral(QTX_TOOL_PATH);
    const struct {
        QString program;
        QStringList args;
        bool toFull; // else the closed pipe
    } cases[] = {
        {cli, {"--help"}, true},
        {cli, {"--version"}, false},
        {cli, {"ports"}, true},
        {cli, {"--simulate", "info"}, true},
        {cli, {"--simulate", "info"}, false},
        // Ends at the first line it cannot write, long before its 20 seconds.
        {cli, {"--simulate", "watch", "--seconds", "20"}, false},
        {tool, {"--help"}, true},
        {tool, {"--version"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((QFileInfo(c.program).fileName() + " " + c.args.join(' ') +
                      (c.toFull ? " >/dev/full" : " | (closed)"))
                         .toStdString());
        // Without /dev/full only the closed-pipe cases run.
        if (c.toFull && full < 0)
            continue; // no /dev/full here: the closed pipe still runs
        // The program's standard output is the chosen descriptor itself, not a pipe the test
        // reads.
        const Ran r = RunWithStandardOutput(c.program, c.args, c.toFull ? full : closedPipe[1]);
        EXPECT_EQ(r.code, ToInt(ExitCode::File)) << r.err.toStdString();
        // The system's wording follows the program's own, e.g. "qtx-cli: write error on standard
        // output: Broken pipe".
        EXPECT_TRUE(r.err.contains(QFileInfo(c.program).fileName() + ": write error on standard output: " +
                                   (c.toFull ? "No space left on device" : "Broken pipe")))
            << r.err.toStdString();
        // 15 s, well under the watch's 20, shows a watch stops at its first line it cannot write.
        EXPECT_LT(r.ms, 15000);
    }
    if (full >= 0)
        ::close(full);
    ::close(closedPipe[1]);
}

TEST(CliE2ENoController, AMapFileThatCannotBeReadIsNamedBeforeAPortIsChosen)
{
    // A copy of the program with no com.ini beside it: no port to take.
    sim::ScratchProgramFolder folder(QStringLiteral("/tmp/qcXXXXXX"));
    // No com.ini is written, so the program has no saved port to take.
    ASSERT_TRUE(folder.isValid());
    const QString exe = folder.filePath(QStringLiteral("qtx-cli"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QTX_CLI_PATH), exe));
    const QString missing = folder.filePath(QStringLiteral("missing.Qtx"));
    // Both commands must read the map file before any port is looked for, and end on it with the
    // File code.
    for (const char* command : {"write", "compare"}) {
        SCOPED_TRACE(command);
        const CliResult r = RunCli({command, missing}, exe);
        EXPECT_EQ(r.code, ToInt(ExitCode::File)) << Shown(r);
        // ErrorText gives a message in its standard-error form, so the whole text is compared.
        EXPECT_EQ(r.err, ErrorText("Error on reading file\n" + missing + ": No such file or directory")) << Shown(r);
    }
}

TEST(CliE2ENoController, TheSimulatedControllerKeepsNoBackupAmongTheRealOnes)
{
    QTemporaryDir data;
    const QString file = data.filePath(QStringLiteral("sim.Qtx"));
    // The child's XDG_DATA_HOME is the temporary folder, so any backup would land in it and be
    // seen.
    const CliResult r = RunCli({"--simulate", "read", file}, QStringLiteral(QTX_CLI_PATH),
                               [&data](QProcessEnvironment& env) { env.insert("XDG_DATA_HOME", data.path()); });
    EXPECT_EQ(r.code, 0) << Shown(r);
    // A note on standard error with exit 0: the read succeeded and only the backup is skipped.
    EXPECT_EQ(r.err, ErrorText("simulated controller: no backup kept")) << Shown(r);
    EXPECT_EQ(MapFileWords(file), SimWords());
    // The program's folder was not even created under the data home.
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("qtx-tool")))) << "nothing in the user's data folder";
}

TEST_F(CliE2E, APortHeldByAnotherProgramIsInUseByIt)
{
    ASSERT_TRUE(startSim());
    QProcess holder;
    // A 25-second watch holds the port well past the info run below.
    holder.start(QStringLiteral(QTX_CLI_PATH), {"watch", "--port", sim_->port(), "--seconds", "25"});
    ASSERT_TRUE(holder.waitForStarted(kCommandMs));
    QByteArray lines;
    // The first line shows the holder has the port open.
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            lines += holder.readAllStandardOutput();
            return lines.contains('\n') || holder.state() == QProcess::NotRunning;
        },
        kCommandMs));
    // A holder that ended early would leave the port free and the check below meaningless.
    ASSERT_EQ(holder.state(), QProcess::Running) << holder.readAllStandardError().toStdString();
    const qint64 holderPid = holder.processId();
    // info runs while the holder still watches; the holder is stopped with SIGINT afterwards.
    const CliResult r = cli("info");
    ::kill(pid_t(holderPid), SIGINT);
    EXPECT_TRUE(holder.waitForFinished(kCommandMs));
    EXPECT_EQ(r.code, ToInt(ExitCode::Port)) << Shown(r);
    // The message names the holding program and its process id, as the test knows it through
    // QProcess.
    EXPECT_EQ(r.err, ErrorText(QStringLiteral("COM port not available or USB cable not connected\n%1: in use by "
                                              "another program (qtx-cli, process %2)")
                                   .arg(sim_->port())
                                   .arg(holderPid)))
        << Shown(r);
}

// The controller's own identification, judged before anything is written,
// whichever options the write is given; what a forced write overwrites is
// kept first. Over the real line, with the backups in a folder of the run's own.
TEST_F(CliE2E, WriteJudgesTheControllerOnEveryPathAndKeepsItsSettingsFirst)
{
    // A file that changes two settings, under the default controller identification.
    const QString file = WriteMapFile(dir_.filePath(QStringLiteral("w.Qtx")), "QTXAAC001", ChangedWords());
    ASSERT_FALSE(file.isEmpty());
    // QTXABC001 is refused unless --force, even with --no-backup and --no-verify; QTXAAD001 is
    // refused even with --force; only the forced write to QTXABC001 succeeds, and only it keeps a
    // backup.
    const struct {
        const char* controller;
        QStringList options;
        ExitCode code;
        bool backup; // what the controller held kept first
    } cases[] = {
        {"QTXABC001", {}, ExitCode::Identification, false},
        {"QTXABC001", {"--no-backup", "--no-verify"}, ExitCode::Identification, false},
        {"QTXABC001", {"--force"}, ExitCode::Success, true},
        {"QTXAAD001", {"--force"}, ExitCode::Identification, false},
        {"QTXAAD001", {"--no-backup", "--force"}, ExitCode::Identification, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.controller) + " " + c.options.join(' ').toStdString());
        // --controller-id makes the simulator report that identification.
        ASSERT_TRUE(startSim({"--controller-id", c.controller}));
        // A data folder per case, so the backup count belongs to that case alone.
        QTemporaryDir data;
        const CliResult r = RunCli(QStringList{"write", file, "--port", sim_->port()} + c.options,
                                   QStringLiteral(QTX_CLI_PATH),
                                   [&data](QProcessEnvironment& env) { env.insert("XDG_DATA_HOME", data.path()); });
        stopSim();
        EXPECT_EQ(r.code, ToInt(c.code)) << Shown(r);
        const bool written = c.code == ExitCode::Success;
        // A refused write leaves the simulator's own settings; a forced one leaves the file's.
        EXPECT_EQ(MapFileWords(imagePath()), written ? ChangedWords() : SimWords());
        const std::vector<Backup> kept = BackupsIn(data.path());
        // An assertion, since kept[0] is read below whenever a backup is expected.
        ASSERT_EQ(kept.size(), c.backup ? 1u : 0u);
        if (c.backup) {
            QByteArray identification;
            // The backup holds what the controller held before the write, under the controller's
            // own identification, not the file's.
            EXPECT_EQ(MapFileWords(kept[0].path, &identification), SimWords());
            EXPECT_EQ(identification, c.controller);
        }
    }
}

TEST_F(CliE2E, AWriteOfSettingsOutsideTheirRangeSendsNothing)
{
    SettingsWords words = SimWords();
    words[17] = 65535; // RPM CAN Id
    const QString file = WriteMapFile(dir_.filePath(QStringLiteral("outside.Qtx")), "QTXAAC001", words);
    ASSERT_TRUE(startSim());
    // --force does not pass over the range check.
    const CliResult r = cli("write", {file, "--force"});
    EXPECT_EQ(r.code, ToInt(ExitCode::File)) << Shown(r);
    // A first line naming the file, then each setting out of range on its own line with its range.
    EXPECT_EQ(r.err, ErrorText(file + " holds settings outside their range; nothing is written:\n"
                                      "RPM CAN Id: 65535 (range 1...2047)"));
    stopSim();
    // An empty wire: the range check comes before the port is opened.
    EXPECT_EQ(wire(), QStringList()) << "the port is not even opened";
    EXPECT_EQ(MapFileWords(imagePath()), SimWords());
}

TEST_F(CliE2E, AControllerFallingSilentWhileReadBeforeAWriteLeavesEverythingAsItWas)
{
    const QString file = WriteMapFile(dir_.filePath(QStringLiteral("w.Qtx")), "QTXAAC001", ChangedWords());
    ASSERT_FALSE(file.isEmpty());
    // The file's bytes, read once before the run, to show afterwards that the write never changed
    // it.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Dongle identification and set-up, controller identification, serial
    // number and access word: 7 answers; silent from the second page on.
    ASSERT_TRUE(startSim({"--silent-after", "8"}));
    QTemporaryDir data;
    const CliResult r = RunCli({"write", file, "--port", sim_->port()}, QStringLiteral(QTX_CLI_PATH),
                               [&data](QProcessEnvironment& env) { env.insert("XDG_DATA_HOME", data.path()); });
    EXPECT_EQ(r.code, ToInt(ExitCode::Controller)) << Shown(r);
    stopSim();
    // No request starting "M 43 ", the word writes counted in the test of the twenty-two words.
    EXPECT_EQ(wire().filter(QRegularExpression("^M 43 ")), QStringList()) << "no word written";
    EXPECT_EQ(MapFileWords(imagePath()), SimWords());
    // A half-read backup is not kept.
    EXPECT_TRUE(BackupsIn(data.path()).empty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "the map file is only read";
}

TEST_F(CliE2E, CompareKeepsNoSecondBackupOfUnchangedSettingsAndNoneWithNoBackup)
{
    ASSERT_TRUE(startSim());
    const QString file = WriteMapFile(dir_.filePath(QStringLiteral("c.Qtx")), "QTXAAC001", SimWords());
    QTemporaryDir data;
    // Every compare shares one data folder, so backups add up across the runs below.
    auto compare = [&](const QStringList& more) {
        return RunCli(QStringList{"compare", file, "--port", sim_->port()} + more, QStringLiteral(QTX_CLI_PATH),
                      [&data](QProcessEnvironment& env) { env.insert("XDG_DATA_HOME", data.path()); });
    };
    // --no-backup first: nothing kept at all.
    const CliResult noBackup = compare({"--no-backup"});
    EXPECT_EQ(noBackup.code, 0) << Shown(noBackup);
    EXPECT_TRUE(BackupsIn(data.path()).empty());
    // Three compares of an unchanged controller keep one backup between them, not three.
    for (int i = 0; i < 3; ++i) {
        const CliResult r = compare({});
        EXPECT_EQ(r.code, 0) << Shown(r);
        EXPECT_EQ(BackupsIn(data.path()).size(), 1u);
    }
}

// Scripts branch on the number: each way a command ends, with the code as
// written in --help (not the enum's name, which would move with a swap).
TEST_F(CliE2E, EachWayACommandEndsHasItsExitCode)
{
    const QString file = WriteMapFile(dir_.filePath(QStringLiteral("e.Qtx")), "QTXAAC001", ChangedWords());
    ASSERT_FALSE(file.isEmpty());
    const QString read = dir_.filePath(QStringLiteral("r.Qtx"));
    // What the test does while the command runs: nothing, kill the simulator, or send SIGINT.
    enum class Then { Wait, Unplug, CtrlC };
    const struct {
        const char* what;
        QStringList sim;
        QStringList cli; // with the simulator's --port unless it names one
        Then then;       // once the wire shows three requests starting with `after`
        QString after;
        // The numbers as --help gives them; 130 is 128 plus SIGINT's number 2, the shell
        // convention for an interrupt.
        int code;
        QString said; // on standard output or standard error
    } cases[] = {
        {"info", {}, {"info"}, Then::Wait, "", 0, "Serial number: QT240117"},
        {"compare, settings differ", {}, {"compare", file}, Then::Wait, "", 1, "2 of the settings differ"},
        {"an unknown option", {}, {"info", "--simulat"}, Then::Wait, "", 2, "unknown option '--simulat'"},
        {"no such port", {}, {"info", "--port", dir_.filePath(QStringLiteral("ttyUSB9"))}, Then::Wait, "", 3,
         "COM port not available or USB cable not connected"},
        {"the port unplugged during a watch", {}, {"watch"}, Then::Unplug, "M 44", 3, "is gone: "},
        {"a dongle of another model", {"--dongle-id", "Q03CAN105"}, {"info"}, Then::Wait, "", 4,
         "This CAN dongle version nr : Q03CAN105"},
        {"the dongle silent after its identification", {"--silent-after", "1"}, {"info"}, Then::Wait, "", 4,
         "no answer from the CAN dongle"},
        {"a silent controller", {"--silent-controller"}, {"info"}, Then::Wait, "", 5,
         "no answer from the controller"},
        {"read, no access", {"--access-word", "16"}, {"read", read}, Then::Wait, "", 6, "read refused by the access level"},
        {"read, a newer controller", {"--controller-id", "QTXABA001"}, {"read", read}, Then::Wait, "", 7,
         "ECU is newer then the PC software"},
        {"read, an unsupported controller", {"--controller-id", "QTXAAD001"}, {"read", read}, Then::Wait, "", 7,
         "is not supported by this software"},
        {"write, the map file missing", {}, {"write", dir_.filePath(QStringLiteral("none.Qtx"))}, Then::Wait, "", 8,
         "No such file or directory"},
        {"write, a word read back differently", {"--misstore-word", "17"}, {"write", file}, Then::Wait, "", 9,
         "RPM CAN Id: written"},
        // Slow answers, so that the write is still going on.
        {"write, Ctrl+C", {"--latency", "40"}, {"write", file}, Then::CtrlC, "M 43", 130,
         "Download is not completed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(startSim(c.sim));
        QStringList args = c.cli;
        // The missing-port case names its own port, so the simulator's is not added.
        if (!args.contains("--port"))
            args << "--port" << sim_->port();
        QProcess cli;
        cli.start(QStringLiteral(QTX_CLI_PATH), args);
        ASSERT_TRUE(cli.waitForStarted(kCommandMs));
        // For Unplug and CtrlC the test acts once three requests starting with `after` are on the
        // wire, so the command is well into its polls or word writes.
        if (c.then != Then::Wait) {
            ASSERT_TRUE(e2e::waitUntil(
                [&] {
                    // `after` holds no regular-expression characters, so "^" + after matches
                    // requests that start with it.
                    return wire().filter(QRegularExpression("^" + c.after)).size() >= 3 ||
                           cli.state() == QProcess::NotRunning;
                },
                kCommandMs));
            // The command must still be running when the test acts, or the case checks nothing.
            ASSERT_EQ(cli.state(), QProcess::Running) << cli.readAllStandardError().toStdString();
            if (c.then == Then::Unplug)
                sim_->kill();
            else
                ::kill(pid_t(cli.processId()), SIGINT);
        }
        const bool ended = cli.waitForFinished(kCommandMs);
        if (!ended)
            cli.kill();
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        ASSERT_TRUE(ended) << "did not end; " << err.toStdString();
        // NormalExit even for Ctrl+C: 130 is an exit code the program returns itself, not a death
        // by signal.
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), c.code) << out.toStdString() << err.toStdString();
        // The expected text may be on either stream.
        EXPECT_TRUE((out + err).contains(c.said)) << out.toStdString() << err.toStdString();
    }
}

TEST(CliE2ENoController, DbcImportFillsAMapFileAndAnExportImportsBackToTheSameSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // EXPECT rather than ASSERT, since gtest's ASSERT works only in a function returning void and
    // this lambda returns the path.
    auto write = [&dir](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    };
    const SettingsWords simWords = SimWords();
    std::array<int, 32> sim{};
    std::copy(simWords.begin(), simWords.end(), sim.begin());
    // The map file starts with the simulator's settings, the same values as sim.
    const QString map = write("a.Qtx", BuildMapFile("QTXAAC001", sim));
    // A multiplexed message 480 whose Speed is sent under selector value 2, and a message whose id
    // has bit 31 set, the DBC mark of an extended identifier: 2566844926 = 0x80000000 +
    // 0x18FEF1FE.
    const QString bus = write("bus.dbc", "VERSION \"\"\n\nNS_ :\n\tCM_\n\nBS_:\n\nBU_: ECU QTX\n\n"
                                         "BO_ 480 Compound: 8 ECU\n"
                                         " SG_ Selector M : 7|8@0+ (1,0) [0|255] \"\" QTX\n"
                                         " SG_ Speed m2 : 23|16@0+ (1,0) [0|65535] \"rpm\" QTX\n\n"
                                         "BO_ 2566844926 J1939: 8 ECU\n"
                                         " SG_ Load : 8|8@1+ (1,0) [0|250] \"%\" QTX\n\n"
                                         "CM_ SG_ 480 Speed \"Engine speed\";\n");

    // The signal is named by message and signal; --as rpm makes it the RPM settings, words 17 to
    // 21.
    const CliResult imported = RunCli({"dbc-import", bus, "Compound.Speed", map, "--as", "rpm"});
    ASSERT_EQ(imported.code, 0) << Shown(imported);
    // Each changed setting is reported with the value it had.
    EXPECT_TRUE(imported.out.contains("RPM CAN Id: was ")) << Shown(imported);
    const std::optional<SettingsWords> words = MapFileWords(map);
    ASSERT_TRUE(words);
    // Motorola, "M=" 2 by byte 0: Bitpos 16 and mode startbit 0 counted on the wire.
    EXPECT_EQ((std::vector<int>(words->begin() + 17, words->begin() + 22)),
              (std::vector<int>{480, (4 << 8) | 16, (16 << 8) | 1, 8, (2 << 8) | (sim[21] & 0xFF)}));

    const QByteArray before = ReadAll(map);
    // A 29-bit identifier is refused with File, and the message gives it without the DBC's flag
    // bit.
    const CliResult refused = RunCli({"dbc-import", bus, "J1939.Load", map, "--as", "inj"});
    EXPECT_EQ(refused.code, ToInt(ExitCode::File)) << Shown(refused);
    EXPECT_TRUE(refused.err.contains("J1939 has a 29-bit (extended) identifier, 0x18FEF1FE")) << Shown(refused);
    // Without --as the import is a usage error.
    const CliResult usage = RunCli({"dbc-import", bus, "Compound.Speed", map});
    EXPECT_EQ(usage.code, ToInt(ExitCode::Usage)) << Shown(usage);
    // Neither refusal changed the map file.
    EXPECT_EQ(ReadAll(map), before);

    // Exported, then imported into the controller's settings as they were.
    const QString exported = dir.filePath("out.dbc");
    // The export writes a DBC of the map file's CAN settings and names one signal per line on
    // standard output.
    const CliResult exportRun = RunCli({"dbc-export", map, exported});
    ASSERT_EQ(exportRun.code, 0) << Shown(exportRun);
    // A second file with the same starting settings, to import the exported signals into.
    const QString copy = write("b.Qtx", BuildMapFile("QTXAAC001", sim));
    const QStringList lines = exportRun.out.split('\n', Qt::SkipEmptyParts);
    // Three lines, taken in order as the rpm, inj and relay signals below.
    ASSERT_EQ(lines.size(), 3) << Shown(exportRun);
    const char* const as[] = {"rpm", "inj", "relay"};
    for (int i = 0; i < 3; ++i) {
        // section(": ", 1) keeps everything after the first ": ", the signal's name as the import
        // takes it.
        const QString name = lines[i].section(": ", 1);
        const CliResult r = RunCli({"dbc-import", exported, name, copy, "--as", as[i]});
        EXPECT_EQ(r.code, 0) << name.toStdString() << Shown(r);
    }
    // Equal settings: export and import give back what the map file held.
    const CliResult compared = RunCli({"compare", map, copy});
    EXPECT_EQ(compared.code, 0) << Shown(compared);
    EXPECT_EQ(compared.out, "All settings are equal\n");
}

// --- Several controllers at once, the record of each, live values as data, the dry run ---

namespace {

// The records of a CSV text, quotes undone.
QList<QStringList> CsvRecords(const QString& text)
{
    // Splits CSV text into records of fields: a field in quotes may hold commas and newlines, ""
    // inside quotes is one quote, and \r outside quotes is dropped. A record ends only at \n, so
    // text after the last newline is dropped. Example: a,"b ""c"", d" then a newline gives one
    // record, a and b "c", d.
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // mid gives an empty string past the end, so a closing quote at the very end is not
            // taken for a doubled one.
            if (c == '"' && text.mid(i + 1, 1) == "\"")
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            // std::exchange hands the finished field on and leaves an empty one in its place.
            fields << std::exchange(field, QString());
        } else if (c == '\n') {
            fields << std::exchange(field, QString());
            records << std::exchange(fields, QStringList());
        } else if (c != '\r') {
            field += c;
        }
    }
    return records;
}

// Runs one qtx-sim per controller, each on its own pseudo-terminal and saving its own image; run
// hands every program one data folder under dir_, so the backups of all runs land in one place.
class CliPortsE2E : public ::testing::Test {
protected:
    // A simulator of its own per controller, each with its own settings image.
    bool startSims(const QList<QStringList>& args)
    {
        // Stops at the first simulator that does not come up; those started before it stay in
        // sims_.
        for (int i = 0; i < args.size(); ++i) {
            sims_.push_back(std::make_unique<e2e::SimProcess>(dir_.filePath(QStringLiteral("sim%1.log").arg(i))));
            if (!sims_.back()->start(QStringList{"--seed", "7", "--save-image", imagePath(i)} + args[i])) {
                ADD_FAILURE() << "qtx-sim: " << sims_.back()->why().toStdString();
                return false;
            }
        }
        return true;
    }
    // Index i follows the order of args given to startSims.
    QString imagePath(int i) const { return dir_.filePath(QStringLiteral("image%1.Qtx").arg(i)); }
    QString port(int i) const { return sims_[i]->port(); }
    QStringList wire(int i) const { return e2e::texts(sims_[i]->requests()); }
    void stopSims()
    {
        for (auto& s : sims_)
            s->stop();
    }
    CliResult run(const QStringList& args)
    {
        return RunCli(args, QStringLiteral(QTX_CLI_PATH),
                      [this](QProcessEnvironment& env) { env.insert("XDG_DATA_HOME", dir_.filePath("data")); });
    }

    QTemporaryDir dir_;
    // After dir_, so the simulators are destroyed before the folder.
    std::vector<std::unique_ptr<e2e::SimProcess>> sims_;
};

} // namespace

TEST_F(CliPortsE2E, AWriteOnSeveralPortsRunsEachAndEndsWithTheWorstCodeAndARowEach)
{
    // Two controllers that take the file, one that stores a word differently,
    // and a port that is not there.
    ASSERT_TRUE(startSims({{}, {"--misstore-word", "17"}, {}}));
    // A name with a comma and quotes, so the CSV report must quote the path.
    const QString file = WriteMapFile(dir_.filePath(QStringLiteral("w, \"new\".Qtx")), "QTXAAC001", ChangedWords());
    ASSERT_FALSE(file.isEmpty());
    const QString missing = dir_.filePath(QStringLiteral("ttyUSB9"));
    const QString portsFile = dir_.filePath(QStringLiteral("ports.txt"));
    QFile list(portsFile);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // A comment line, a blank line and a comment after a port: the list holds one port per line,
    // and port(1) and the missing port come from it.
    list.write(("# the bench\n" + port(1) + "\n\n" + missing + "  # unplugged\n").toUtf8());
    list.close();
    const QString report = dir_.filePath(QStringLiteral("report.csv"));
    // Four ports in all: port 0 and port 2 given directly, the other two from the list.
    const CliResult r = run({"write", file, "--port", port(0), "--port", port(2), "--ports-from", portsFile,
                             "--report", report});
    stopSims();
    // One port ended with 9, one with 3, two with 0; the run ends with Verify, 9.
    EXPECT_EQ(r.code, ToInt(ExitCode::Verify)) << Shown(r);
    QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Ports may finish in any order, so the lines are compared sorted.
    lines.sort();
    QStringList expected{
        port(0) + ": exit 0: Wrote the settings of " + file + " into controller QT240117 (QTXAAC001): verified, "
                                                              "all 22 settings words match",
        port(1) + ": exit 9: The settings read back from controller QT240117 (QTXAAC001) differ from those written:",
        port(2) + ": exit 0: Wrote the settings of " + file + " into controller QT240117 (QTXAAC001): verified, "
                                                              "all 22 settings words match",
        missing + ": exit 3: COM port not available or USB cable not connected"};
    expected.sort();
    EXPECT_EQ(lines, expected) << Shown(r);
    // The differing word is on standard error, after the port's name.
    EXPECT_TRUE(r.err.contains(port(1) + ":          RPM CAN Id: written ")) << Shown(r);
    EXPECT_EQ(MapFileWords(imagePath(0)), ChangedWords());
    EXPECT_EQ(MapFileWords(imagePath(2)), ChangedWords());
    // Each controller was read and written on its own line.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(wire(i).filter(QRegularExpression("^M 43 ")).size(), 22) << i;

    // A row each, whole, the header once; quotes and commas survive.
    const QList<QStringList> rows = CsvRecords(QString::fromUtf8(ReadAll(report)));
    // The header plus a row for each of the four ports.
    ASSERT_EQ(rows.size(), 5) << ReadAll(report).toStdString();
    EXPECT_EQ(rows[0].value(0), "time");
    QStringList ports;
    for (const QStringList& row : rows.mid(1)) {
        // Fourteen fields in every row, the quoted path counted as one.
        ASSERT_EQ(row.size(), 14) << row.join('|').toStdString();
        ports << row[2];
        EXPECT_EQ(row[1], "write");
        EXPECT_EQ(row[6], file);
        const bool reached = row[2] != missing;
        // The dongle's and controller's columns stay empty for the port that could not be opened.
        EXPECT_EQ(row[3], reached ? "Q02CAN105" : "");
        EXPECT_EQ(row[5], reached ? "QT240117" : "");
        // 64 hex characters, the length of a SHA-256 digest, in every row.
        EXPECT_EQ(row[7].size(), 64);
        // Each port's own exit code: 3 for the missing one, 9 for the misstoring controller, 0
        // otherwise.
        EXPECT_EQ(row[8], row[2] == missing ? "3" : row[2] == port(1) ? "9" : "0");
        EXPECT_EQ(row[10], reached ? "22" : "0");
        EXPECT_EQ(row[11], row[8] == "0" ? "yes" : "no");
        // Both settings of word 2, with the no-break spaces of the program's setting texts; the
        // missing port has none.
        EXPECT_EQ(row[12], reached ? "min pump current\u00a0: controller 20 %\u00a0 (stall protection), to write "
                                     "10 %\u00a0 (stall protection); max pump current : controller 90 %, to write 85 %"
                                   : "")
            << row[12].toStdString();
        // The path in the last column exists only where a controller was reached.
        EXPECT_EQ(QFileInfo::exists(row[13]), reached) << row[13].toStdString();
    }
    QStringList all{port(0), port(1), port(2), missing};
    all.sort();
    ports.sort();
    // Every port appears once.
    EXPECT_EQ(ports, all);
}

TEST_F(CliPortsE2E, TheJsonReportReadOnSeveralPortsAndItsRefusalBeforeAnythingIsWritten)
{
    ASSERT_TRUE(startSims({{}, {}}));
    const QString file = dir_.filePath(QStringLiteral("day.Qtx"));
    const QString report = dir_.filePath(QStringLiteral("report.jsonl"));
    // A read on two ports saves one map file per port, named by PortFileName from the given file
    // and the port.
    const CliResult r =
        run({"read", file, "--port", port(0), "--port", port(1), "--report", report, "--report-format", "json"});
    EXPECT_EQ(r.code, 0) << Shown(r);
    // JSON lines: one object per line, one line per port.
    const QStringList lines = QString::fromUtf8(ReadAll(report)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject o = QJsonDocument::fromJson(lines[i].toUtf8()).object();
        const QString saved = PortFileName(file, o["port"].toString());
        EXPECT_EQ(o["map_file"].toString(), saved);
        // The report's hash is the SHA-256 of the file as saved, in lowercase hex.
        EXPECT_EQ(o["map_file_sha256"].toString(),
                  QCryptographicHash::hash(ReadAll(saved), QCryptographicHash::Sha256).toHex());
        EXPECT_EQ(MapFileWords(saved), SimWords());
        EXPECT_EQ(o["exit_code"].toInt(-1), 0);
    }

    // A report that cannot be kept: the controllers are not even opened.
    const int before = int(wire(0).size());
    // The first simulator's request count taken just before shows this write sent nothing; the
    // report's folder "none" does not exist, so the write ends with File before any port is
    // opened.
    const CliResult refused = run({"write", WriteMapFile(dir_.filePath("w.Qtx"), "QTXAAC001", ChangedWords()),
                                   "--port", port(0), "--port", port(1), "--report", dir_.filePath("none/r.csv")});
    EXPECT_EQ(refused.code, ToInt(ExitCode::File)) << Shown(refused);
    EXPECT_EQ(refused.out, QString());
    stopSims();
    EXPECT_EQ(wire(0).size(), before);
    EXPECT_EQ(MapFileWords(imagePath(0)), SimWords());
}

TEST_F(CliPortsE2E, ADryRunListsTheChangesAndLeavesTheControllerAsItWas)
{
    ASSERT_TRUE(startSims({{}}));
    // Two settings differ from the simulator's.
    const QString file = WriteMapFile(dir_.filePath("w.Qtx"), "QTXAAC001", ChangedWords());
    const CliResult r = run({"write", file, "--dry-run", "--port", port(0)});
    const CliResult same =
        run({"write", WriteMapFile(dir_.filePath("s.Qtx"), "QTXAAC001", SimWords()), "--dry-run", "--port", port(0)});
    stopSims();
    EXPECT_EQ(r.code, 0) << Shown(r);
    // One line per changed setting, then a count; both settings of word 2 are listed.
    EXPECT_EQ(r.out, "min pump current\u00a0: controller 20 %\u00a0 (stall protection), to write 10 %\u00a0 (stall "
                     "protection)\nmax pump current : controller 90 %, to write 85 %\n"
                     "2 of the settings of controller QT240117 (QTXAAC001) would change (dry run: nothing written)\n");
    EXPECT_EQ(same.code, 0) << Shown(same);
    EXPECT_TRUE(same.out.startsWith("Nothing would change: ")) << Shown(same);
    // No word writes and no restart in either run; reads are allowed.
    EXPECT_EQ(wire(0).filter(QRegularExpression("^M (43|52)")), QStringList()) << "nothing written, no restart";
    EXPECT_EQ(MapFileWords(imagePath(0)), SimWords());
}

TEST_F(CliPortsE2E, WatchGivesTheLiveValuesAsJsonOrAsTheRecordingsCsv)
{
    ASSERT_TRUE(startSims({{}}));
    // One second of watching in JSON, one object per line.
    const CliResult json = run({"watch", "--seconds", "1", "--format", "json", "--port", port(0)});
    ASSERT_EQ(json.code, 0) << Shown(json);
    const QStringList lines = json.out.split('\n', Qt::SkipEmptyParts);
    // A poll every 100 ms gives ten in a second; five leaves room for half of them lost to load.
    EXPECT_GE(lines.size(), 5) << Shown(json);
    for (const QString& line : lines) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        // 13.5 ± 0.21 takes in the simulator's 13.30 to 13.70 V with a little room.
        EXPECT_NEAR(o["input_voltage"].toObject()["value"].toDouble(), 13.5, 0.21) << line.toStdString();
        EXPECT_EQ(o["input_voltage"].toObject()["unit"].toString(), "V");
        EXPECT_TRUE(o["lamps"].toObject()["enable_pin"].toBool()) << line.toStdString();
        EXPECT_EQ(o["comm_errors"].toInt(-1), 0);
    }
    const CliResult csv = run({"watch", "--seconds", "1", "--format", "csv", "--port", port(0)});
    ASSERT_EQ(csv.code, 0) << Shown(csv);
    // CSV in the format of the recordings, starting with the same header.
    EXPECT_TRUE(csv.out.startsWith(LiveLogHeader())) << Shown(csv);
    // The header plus at least five rows.
    EXPECT_GE(csv.out.count('\n'), 6) << Shown(csv);
}

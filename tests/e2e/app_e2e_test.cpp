// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program against qtx-sim over a pseudo-terminal, in real time: the
// QSerialPort backend, Qt's own timers and event loop, the port named by
// com.ini in the program's folder. What went over the line is read from the
// simulator's own log, not from the program's view of itself. Every wait is
// bounded and ends as soon as its event has happened.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include "app/TForm1.h"
#include "platform/Clock.h"
#include "widgets/Gauges.h"
#include "widgets/GradientPanel.h"
#include "platform/MessageBoxes.h"
#include "platform/SerialComPort.h"
#include "widgets/Widgets.h"
#include "settings/SettingsImage.h"
#include "sim/Device.h"
#include "harness/QtPrinting.h"
#include "tests/e2e/E2eSupport.h"
#include "app/views/PumpTestView.h"
#include "app/views/AccessView.h"
#include "app/views/DashboardView.h"
#include "app/views/TransferMenu.h"
#include "app/views/OptionsView.h"


using e2e::Request;
using e2e::waitUntil;

namespace {

// Deadlines are far beyond what each step needs on an idle machine (the
// start-up upload takes about a third of a second), so that a loaded one
// passes too; a wait ends as soon as its event is seen.
constexpr int kConnectMs = 20000;
constexpr int kTestMs = 15000;

// The start-up: the dongle in Space parity, then the controller in Mark:
// identification, serial number, access word and the four settings pages.
const QStringList kStartUp = {
    "S 56",
    "S 82 10 08 1F FF FF FF 1F FF F9 F1 00 00 00 00 BE",
    "S 83 18 08 1F FF FF FF 1F FF F9 F0 00 00 00 00 C6",
    "S 84 08 8C",
    "M 56",
    "M 53",
    "M 61 41 42 43 44 6B",
    "M 5A 00 00 00 10 6A",
    "M 5A 00 10 00 06 70",
    "M 5A 00 16 00 05 75",
    "M 5A 00 1B 00 05 7A",
};
const QString kPoll = QStringLiteral("M 44");
const QString kRestart = QStringLiteral("M 52");
const QString kAccess = QStringLiteral("M 61 41 42 43 44 6B");

// Polls since the last page read of an upload that began at `from`.
int pollsAfterUpload(const QStringList& wire, int from = 0)
{
    const int last = wire.lastIndexOf(kStartUp.last());
    return last < from ? 0 : int(wire.mid(last + 1).count(kPoll));
}

// Requests with their times, for failure messages.
std::string timeline(const QList<Request>& reqs)
{
    std::string s;
    for (const Request& r : reqs)
        s += std::to_string(r.ms) + " " + r.text().toStdString() + "\n";
    return s;
}

using e2e::wordWrite;

class AppE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid()) << folder_.linkPath().toStdString();
        // The program reads its CAN presets from its own folder.
        const QString presets = QFileInfo(QStringLiteral(QTX_TOOL_PATH)).dir().filePath("Can_preset_QTX.mmu");
        QFile::copy(presets, folder_.filePath("Can_preset_QTX.mmu"));
        ASSERT_TRUE(folder_.writeComIni());
    }

    void TearDown() override
    {
        // The window goes before the port and the clock it uses.
        form_.reset();
        for (auto& s : sims_)
            s->stop();
    }

    // Starts a simulator and points the program's port at its pty.
    bool startSim(const QStringList& args = {})
    {
        sims_.push_back(
            std::make_unique<e2e::SimProcess>(folder_.filePath(QStringLiteral("sim%1.log").arg(sims_.size()))));
        if (!sims_.back()->start(QStringList{"--seed", "7"} + args)) {
            ADD_FAILURE() << "qtx-sim: " << sims_.back()->why().toStdString();
            return false;
        }
        if (!folder_.pointAt(sims_.back()->port())) {
            ADD_FAILURE() << "cannot link " << folder_.linkPath().toStdString();
            return false;
        }
        return true;
    }
    e2e::SimProcess& sim() { return *sims_.back(); }
    // The simulator gone as an unplugged adapter goes, its name first: the
    // kernel gives a dead pseudo-terminal's number to the next one opened,
    // so a path left pointing at it may lead into another process's terminal.
    void unplugSim()
    {
        if (!folder_.removeLink())
            ADD_FAILURE() << "cannot remove " << folder_.linkPath().toStdString();
        sim().kill();
    }
    QStringList wire() { return e2e::texts(sim().requests()); }

    // The main window as the program builds it, on our port, clock and boxes.
    TForm1& startProgram()
    {
        FormPlatform p;
        p.clock = &clock_;
        p.port = &port_;
        p.boxes = &boxes_;
        p.execModal = [](QDialog*) { return 1; };
        p.programDirectory = folder_.path();
        p.args = {QStringLiteral("-O")};
        form_ = std::make_unique<TForm1>(p);
        form_->show();
        return *form_;
    }

    // Connected, uploaded and polling.
    bool startUp(int polls = 2)
    {
        if (!startSim())
            return false;
        startProgram();
        return waitUntil([&] { return pollsAfterUpload(wire()) >= polls; }, kConnectMs);
    }

    std::string state()
    {
        std::string s = "wire: " + wire().join(" | ").toStdString();
        if (form_) {
            s += "\nonline " + std::to_string(form_->IsOnline()) + ", port open " + std::to_string(port_.isOpen())
                 + ", " + form_->ui.Label_comm_errors->text().toStdString();
        }
        s += "\nboxes: " + boxes_.texts().join(" | ").toStdString();
        return s;
    }

    e2e::ProgramFolder folder_;
    std::vector<std::unique_ptr<e2e::SimProcess>> sims_;
    QtClock clock_;
    SerialComPort port_;
    RecordingMessageBoxes boxes_;
    std::unique_ptr<TForm1> form_;
};

} // namespace

TEST_F(AppE2E, StartsUploadsAndPolls)
{
    ASSERT_TRUE(startUp(5)) << state();
    TForm1& f = *form_;
    const QList<Request> reqs = sim().requests();
    const QStringList w = e2e::texts(reqs);

    EXPECT_EQ(w.mid(0, kStartUp.size()), kStartUp);
    for (int i = int(kStartUp.size()); i < w.size(); ++i) {
        EXPECT_EQ(w[i], kPoll) << i;
        // A poll waits for the answer to the previous one, then 100 ms.
        if (i > kStartUp.size()) {
            EXPECT_GE(reqs[i].ms - reqs[i - 1].ms, 100) << i;
        }
    }

    EXPECT_TRUE(f.IsOnline());
    EXPECT_EQ(f.session().link().commErrors(), 0);
    // The dashboard shows what the simulator sends: 13.30 to 13.70 V, the
    // pump standing still, the power interruption it reports until restarted.
    bool ok = false;
    const QString volts = f.dashboardView().Label_InputVoltage_waarde->captionText();
    const double v = QLocale().toDouble(volts, &ok);
    EXPECT_TRUE(ok && v >= 13.3 && v <= 13.7) << volts.toStdString();
    EXPECT_EQ(f.dashboardView().Label_PumpRPM_waarde->captionText(), "0");
    EXPECT_TRUE(f.ui.Panel_power_to_system_was_interrupted->isVisibleTo(&f));
    // The controls hold the controller's settings.
    const auto words = sim::Device::initialWords();
    for (int n = 0; n < kSettingsWords; ++n)
        EXPECT_EQ(f.settings().settingsWord(n) & 0xFFFF, words[n]) << "word " << n;
    EXPECT_FALSE(f.transferMenu().GroupBox_gauge_up_down_loading->isVisibleTo(&f));
    EXPECT_TRUE(f.ui.sBitBtn_Pump_test_F5->isEnabled());
    EXPECT_TRUE(boxes_.shown().isEmpty()) << state();
}

TEST_F(AppE2E, TheProgramItselfFindsItsPortInItsFolder)
{
    // The real executable beside its own com.ini: main() wires the serial
    // backend and the program folder.
    ASSERT_TRUE(startSim());
    const QString exe = folder_.filePath(QStringLiteral("qtx-tool"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QTX_TOOL_PATH), exe));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Its log and any settings go to scratch folders, not the tester's own.
    QTemporaryDir userFolders;
    env.insert(QStringLiteral("XDG_STATE_HOME"), userFolders.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), userFolders.filePath(QStringLiteral("config")));
    tool.setProcessEnvironment(env);
    tool.setProgram(exe);
    tool.setArguments({QStringLiteral("-O")});
    tool.start();
    ASSERT_TRUE(tool.waitForStarted(kTestMs)) << tool.errorString().toStdString();
    const bool polled
        = waitUntil([&] { return pollsAfterUpload(wire()) >= 2 || tool.state() == QProcess::NotRunning; }, kConnectMs);
    const bool ran = tool.state() == QProcess::Running;
    tool.terminate();
    if (!tool.waitForFinished(kTestMs))
        tool.kill();
    ASSERT_TRUE(ran) << "qtx-tool ended: " << tool.readAllStandardError().toStdString();
    ASSERT_TRUE(polled) << state();
    EXPECT_EQ(wire().mid(0, kStartUp.size()), kStartUp);
}

TEST_F(AppE2E, DownloadThenUploadReadsTheSameSettingsBack)
{
    ASSERT_TRUE(startUp()) << state();
    TForm1& f = *form_;
    const SettingsRecord atStart = f.optionsView().ReadSettingsFromControls();
    f.optionsView().SpinEdit_Pump_min->setValue(10);
    f.optionsView().SpinEdit_Pump_max->setValue(85);
    f.optionsView().AdvSpinEdit_InjCan_Id->setValue(0x123);
    f.optionsView().sDecimalSpinEdit_PumpCan_Startbit->setValue(12);
    const SettingsRecord sent = f.optionsView().ReadSettingsFromControls();
    ASSERT_NE(sent, atStart);
    QStringList writes;
    for (int a : {0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31})
        writes << wordWrite(a, f.settings().settingsWord(a));

    const int mark = int(wire().size());
    f.transferMenu().sBitBtn_DownloadClick();
    const QStringList pageReads = kStartUp.mid(kStartUp.size() - 4);
    // Done when the read-back has been read and polling goes on after it.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList w = wire().mid(mark);
            const int r = int(w.indexOf(kRestart));
            const int readBack = int(w.lastIndexOf(pageReads.last()));
            return r >= 0 && readBack > r && w.mid(readBack).count(kPoll) >= 2;
        },
        kConnectMs))
        << state();
    // A poll that was on its way at the click may come first.
    QStringList w = wire().mid(mark);
    while (!w.isEmpty() && w.first() == kPoll)
        w.removeFirst();
    // The connection (identification for a download, access word), the 22
    // words acknowledged one by one, the restart, polling again, and once a
    // poll is answered the four settings pages read back; then polling.
    const QStringList expected = kStartUp.mid(0, 5) + QStringList{kAccess} + writes + QStringList{kRestart};
    EXPECT_EQ(w.mid(0, expected.size()), expected);
    w = w.mid(expected.size());
    int polls = 0;
    while (!w.isEmpty() && w.first() == kPoll) {
        w.removeFirst();
        ++polls;
    }
    EXPECT_GE(polls, 1) << "the read-back waits for an answered poll";
    EXPECT_EQ(w.mid(0, pageReads.size()), pageReads);
    for (const QString& t : w.mid(pageReads.size()))
        EXPECT_EQ(t, kPoll);
    EXPECT_FALSE(f.session().transfers().downloadRunning());
    EXPECT_TRUE(f.IsOnline());
    // The controller's restart cleared its power-interruption flag.
    EXPECT_FALSE(f.ui.Panel_power_to_system_was_interrupted->isVisibleTo(&f));
    ASSERT_EQ(boxes_.texts().size(), 1) << state();
    EXPECT_TRUE(boxes_.texts().first().startsWith(QStringLiteral("Download verified"))) << state();
    EXPECT_EQ(f.optionsView().ReadSettingsFromControls(), sent) << "the read-back leaves the controls as they are";

    // Other values on screen; the upload must bring back what was sent.
    f.optionsView().SpinEdit_Pump_min->setValue(33);
    f.optionsView().SpinEdit_Pump_max->setValue(44);
    f.optionsView().AdvSpinEdit_InjCan_Id->setValue(0x7FF);
    f.optionsView().sDecimalSpinEdit_PumpCan_Startbit->setValue(3);
    const int mark2 = int(wire().size());
    f.transferMenu().sBitBtn_UploadClick();
    ASSERT_TRUE(waitUntil([&] { return pollsAfterUpload(wire(), mark2) >= 2; }, kConnectMs)) << state();
    w = wire().mid(mark2);
    while (!w.isEmpty() && w.first() == kPoll)
        w.removeFirst();
    EXPECT_EQ(w.mid(0, kStartUp.size()), kStartUp);
    EXPECT_EQ(f.optionsView().ReadSettingsFromControls(), sent);
    EXPECT_EQ(boxes_.texts().size(), 1) << "nothing shown but the verification: " << state();
}

TEST_F(AppE2E, PumpTestAlternatesWritesAndPolls)
{
    ASSERT_TRUE(startUp()) << state();
    TForm1& f = *form_;
    f.ui.sBitBtn_Pump_test_F5->click();
    ASSERT_TRUE(f.pumpTestView().sGroupBox_Pump_test->isVisibleTo(&f));
    f.pumpTestView().sTrackBar_Test_slider->setValue(55);
    EXPECT_EQ(f.pumpTestView().sStickyLabel_test_slider_waarde->text(), "55 %");

    const QString at55 = QStringLiteral("M 43 00 FE 00 37 78");
    const QString at100 = QStringLiteral("M 43 00 FE 00 64 A5");
    const int mark = int(sim().requests().size());
    f.pumpTestView().SpeedButton_output_test_Fuel_pump->click();
    ASSERT_TRUE(waitUntil([&] { return wire().mid(mark).count(at55) >= 5; }, kTestMs)) << state();
    // The controller drives the pump at the test output; the dashboard shows it.
    EXPECT_EQ(f.dashboardView().Label_InputPin_Freq_waarde->captionText(), "55");
    EXPECT_NE(f.dashboardView().Label_PumpRPM_waarde->captionText(), "0");

    // The slider takes effect at the next write.
    f.pumpTestView().sTrackBar_Test_slider->setValue(100);
    ASSERT_TRUE(waitUntil([&] { return wire().mid(mark).count(at100) >= 3; }, kTestMs)) << state();

    // Stopped: polling alone goes on.
    f.pumpTestView().SpeedButton_output_test_Fuel_pump->click();
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList w = wire();
            return w.mid(w.lastIndexOf(at100) + 1).count(kPoll) >= 4;
        },
        kTestMs))
        << state();

    const QList<Request> reqs = sim().requests().mid(mark);
    const QStringList w = e2e::texts(reqs);
    auto isWrite = [&](int i) { return w[i] == at55 || w[i] == at100; };
    int first = 0;
    while (first < w.size() && w[first] == kPoll)
        ++first; // a poll on its way at the click
    ASSERT_TRUE(first + 1 < w.size() && isWrite(first)) << timeline(reqs);
    // The answer to that poll arrives while the test has the link stopped;
    // it stays unread and comes in with the first write's acknowledgement,
    // which it spoils: that write is sent once more after the retry delay.
    int from = first;
    if (isWrite(first + 1)) {
        EXPECT_GE(reqs[first + 1].ms - reqs[first].ms, 160) << timeline(reqs);
        from = first + 1;
    }
    const int lastWrite = int(qMax(w.lastIndexOf(at55), w.lastIndexOf(at100)));
    ASSERT_EQ((lastWrite - from) % 2, 0) << timeline(reqs);
    for (int i = from; i <= lastWrite; ++i) {
        if ((i - from) % 2 == 0) {
            EXPECT_TRUE(isWrite(i)) << i << "\n" << timeline(reqs);
            // The next write comes 100 ms after the live data, then 80 ms later.
            if (i > from) {
                EXPECT_GE(reqs[i].ms - reqs[i - 1].ms, 180) << i << "\n" << timeline(reqs);
            }
        } else {
            EXPECT_EQ(w[i], kPoll) << i << "\n" << timeline(reqs);
            // The poll follows the acknowledgement after the 80 ms link step.
            EXPECT_GE(reqs[i].ms - reqs[i - 1].ms, 80) << i << "\n" << timeline(reqs);
        }
    }
    for (int i = lastWrite + 1; i < w.size(); ++i)
        EXPECT_EQ(w[i], kPoll) << i;
    EXPECT_EQ(f.session().link().commErrors(), 0);
    EXPECT_TRUE(boxes_.shown().isEmpty()) << state();
}

TEST_F(AppE2E, SimulatorKilledMidPollThenRestarted)
{
    ASSERT_TRUE(startUp()) << state();
    TForm1& f = *form_;
    unplugSim();
    // The event loop runs on: a zero-timer posted now fires at once.
    bool fired = false;
    QTimer::singleShot(0, &f, [&] { fired = true; });
    EXPECT_TRUE(waitUntil([&] { return fired; }, 1000));
    // At the latest six unanswered requests 500 ms apart take the link
    // offline, which closes the port.
    EXPECT_TRUE(waitUntil([&] { return !f.IsOnline() && !port_.isOpen(); }, 6 * 500 + 3000)) << state();

    // A new simulator under the same name; an upload reaches it.
    ASSERT_TRUE(startSim());
    f.transferMenu().sBitBtn_UploadClick();
    ASSERT_TRUE(waitUntil([&] { return pollsAfterUpload(wire()) >= 3; }, kConnectMs)) << state();
    EXPECT_EQ(wire().mid(0, kStartUp.size()), kStartUp);
    EXPECT_TRUE(f.IsOnline());
    EXPECT_TRUE(port_.isOpen());
}

TEST_F(AppE2E, SlowLineNeverHangsTheLink)
{
    // Answers 40 ms late, split into chunks, each with a stray byte after it.
    constexpr int kLatency = 40;
    ASSERT_TRUE(startSim({"--slow", "--latency", QString::number(kLatency)}));
    TForm1& f = startProgram();
    // The link either polls on, or gives up within its error limit and goes
    // quiet offline. What it must never do is sit online with nothing on the
    // line, or stop without going offline.
    int lastSize = -1;
    QElapsedTimer quiet;
    quiet.start();
    bool polling = false;
    const bool settled = waitUntil(
        [&] {
            const QStringList w = wire();
            if (w.size() != lastSize) {
                lastSize = int(w.size());
                quiet.restart();
            }
            polling = f.IsOnline() && pollsAfterUpload(w) >= 10;
            return polling || (!w.isEmpty() && !f.IsOnline() && !port_.isOpen() && quiet.elapsed() > 1500);
        },
        kConnectMs + 10000);
    ASSERT_TRUE(settled) << state();
    const QList<Request> reqs = sim().requests();
    // One request at a time: each waits for its answer, the retry delay or
    // the time-out. A simulator starved of CPU reads a request late, and the
    // poll clock rightly sends the next one while the answer is still on its
    // way: a few short gaps on a loaded machine, never most of them.
    int shortGaps = 0;
    for (int i = 1; i < reqs.size(); ++i)
        shortGaps += reqs[i].ms - reqs[i - 1].ms < kLatency - 2;
    EXPECT_LE(shortGaps * 10, int(reqs.size()) - 1) << timeline(reqs);
    if (!polling) {
        // Given up: the last request went out at most six times (the first
        // and five re-sends).
        int run = 1;
        while (run < reqs.size() && reqs[reqs.size() - 1 - run].hex == reqs.last().hex)
            ++run;
        EXPECT_LE(run, 6) << timeline(reqs);
    }
    EXPECT_TRUE(boxes_.shown().isEmpty()) << state();
    RecordProperty("slow_line_outcome", polling ? "polling" : "offline");

    // The same latency on a clean line: an upload reaches polling, and the
    // polls go on, each 100 ms after the previous answer.
    sim().stop();
    ASSERT_TRUE(startSim({"--latency", QString::number(kLatency)}));
    f.transferMenu().sBitBtn_UploadClick();
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<Request> r = sim().requests();
            const int last = int(e2e::texts(r).lastIndexOf(kStartUp.last()));
            return last >= 0 && r.size() > last + 1 && r.last().ms - r[last + 1].ms >= 3000;
        },
        kConnectMs + 5000))
        << state();
    const QList<Request> clean = sim().requests();
    EXPECT_EQ(e2e::texts(clean).mid(0, kStartUp.size()), kStartUp);
    std::vector<qint64> pollGaps;
    for (int i = int(kStartUp.size()); i < clean.size(); ++i) {
        EXPECT_EQ(clean[i].text(), kPoll) << i;
        if (i > kStartUp.size())
            pollGaps.push_back(clean[i].ms - clean[i - 1].ms);
    }
    // The cadence by its median, which a late read here and there does not
    // move: a program polling on its clock without waiting for the answer
    // would show 100 ms, one not waiting the 100 ms the latency.
    ASSERT_GE(pollGaps.size(), 10u) << timeline(clean);
    std::nth_element(pollGaps.begin(), pollGaps.begin() + pollGaps.size() / 2, pollGaps.end());
    EXPECT_GE(pollGaps[pollGaps.size() / 2], 100 + kLatency - 1) << timeline(clean);
    EXPECT_TRUE(f.IsOnline());
    EXPECT_EQ(f.session().link().commErrors(), 0);
}

namespace {
bool linkSettled(TForm1& f)
{
    return !f.session().link().scheduled() && !f.session().transfers().stepTimer().enabled();
}
} // namespace

TEST_F(AppE2E, ADeviceLostWhilePollingGivesOneBoxAndTheNextUploadReopens)
{
    ASSERT_TRUE(startUp()) << state();
    TForm1& f = *form_;
    unplugSim();
    // The failed read is the receive handler's read error; its retry finds
    // the port closed and the link goes offline. Nothing else is said.
    ASSERT_TRUE(waitUntil([&] { return !f.IsOnline() && !port_.isOpen() && linkSettled(f); }, kTestMs)) << state();
    ASSERT_EQ(boxes_.shown().size(), 1) << state();
    EXPECT_EQ(boxes_.shown()[0].text, "Comm Error test");
    EXPECT_EQ(boxes_.shown()[0].buttons, int(MsgYes | MsgNo));
    EXPECT_EQ(boxes_.shown()[0].icon, MsgIcon::Error);

    ASSERT_TRUE(startSim());
    f.transferMenu().sBitBtn_UploadClick();
    ASSERT_TRUE(waitUntil([&] { return pollsAfterUpload(wire()) >= 2; }, kConnectMs)) << state();
    EXPECT_EQ(wire().mid(0, kStartUp.size()), kStartUp) << "the port opened at the first try";
    EXPECT_EQ(boxes_.shown().size(), 1) << state();
}

TEST_F(AppE2E, ADeviceLostWhileTheLinkIsStoppedIsReopenedByTheNextConnection)
{
    ASSERT_TRUE(startUp()) << state();
    TForm1& f = *form_;
    f.session().link().stop(); // the link stopped with the port open, as after a refused controller
    unplugSim();
    ASSERT_TRUE(waitUntil([&] { return !port_.isOpen(); }, kTestMs)) << "a lost port reports closed";
    EXPECT_FALSE(f.IsOnline());
    EXPECT_TRUE(boxes_.shown().isEmpty()) << state();

    // Absent: the silent retry, then the message; nothing is written to the
    // dead handle.
    f.transferMenu().sBitBtn_UploadClick();
    ASSERT_TRUE(waitUntil([&] { return !boxes_.shown().isEmpty() && linkSettled(f); }, kTestMs)) << state();
    ASSERT_EQ(boxes_.texts().size(), 1);
    // The box's text, then the system's reason for the vanished device.
    EXPECT_TRUE(boxes_.texts()[0].startsWith("COM port not available or USB cable not connected\r\r\n"))
        << boxes_.texts()[0].toStdString();
    EXPECT_TRUE(boxes_.texts()[0].endsWith(": No such file or directory")) << boxes_.texts()[0].toStdString();
    EXPECT_FALSE(f.session().link().firstConnectAttempt()) << "after the silent retry";

    // Back: a connection at the first try.
    ASSERT_TRUE(startSim());
    f.transferMenu().sBitBtn_UploadClick();
    ASSERT_TRUE(waitUntil([&] { return pollsAfterUpload(wire()) >= 2; }, kConnectMs)) << state();
    EXPECT_EQ(wire().mid(0, kStartUp.size()), kStartUp);
    EXPECT_EQ(boxes_.shown().size(), 1) << state();
}

TEST_F(AppE2E, ADeviceThatKeepsSendingWhileTheLinkIsStoppedGrowsNothing)
{
    constexpr int kNoise = 2000000;
    ASSERT_TRUE(startSim({"--flood-bytes", QString::number(kNoise)}));
    TForm1& f = startProgram();
    ASSERT_TRUE(waitUntil([&] { return pollsAfterUpload(wire()) >= 2; }, kConnectMs)) << state();
    f.session().link().stop();
    sim().signal(SIGUSR1);
    ASSERT_TRUE(waitUntil([&] { return sim().output().contains("FLOODED"); }, kConnectMs)) << state();
    // What the line took (a busy reader loses some) has all come in.
    const qint64 taken = sim().output().section(QStringLiteral("FLOODED "), 1).section(QLatin1Char('\n'), 0, 0).toLongLong();
    ASSERT_GE(taken, kNoise / 4);
    ASSERT_TRUE(waitUntil([&] { return port_.discarded() + port_.bytesAvailable() >= taken; }, kTestMs))
        << port_.discarded() << " + " << port_.bytesAvailable() << " of " << taken;
    EXPECT_LE(port_.bytesAvailable(), SerialComPort::kReadLimit);

    // The link runs again and reads valid answers.
    const int mark = int(wire().size());
    f.transferMenu().sBitBtn_UploadClick();
    ASSERT_TRUE(waitUntil([&] { return pollsAfterUpload(wire(), mark) >= 2; }, kConnectMs)) << state();
    EXPECT_TRUE(f.IsOnline());
}

// A box that an answer brings, left open as a technician leaves it: under it
// the polls go on being answered and accepted (a box opened inside the
// port's receive handler would stop all reading until it closed).
TEST_F(AppE2E, ABoxLeftOpenStopsNoReading)
{
    ASSERT_TRUE(startUp()) << state();
    TForm1& f = *form_;
    struct Under {
        int polls = -1;
        int errors = -1;
        bool online = false;
    } under;
    int keepOpenMs = 5000;
    boxes_.onShow = [&](const RecordingMessageBoxes::Box&) {
        const qsizetype before = wire().count(kPoll);
        QEventLoop open;
        QTimer::singleShot(keepOpenMs, &open, &QEventLoop::quit);
        open.exec();
        under = {int(wire().count(kPoll) - before), f.session().link().commErrors(), f.IsOnline()};
    };

    // The read-back's confirmation after a download.
    f.transferMenu().sBitBtn_DownloadClick();
    ASSERT_TRUE(waitUntil([&] { return under.polls >= 0; }, kConnectMs + keepOpenMs)) << state();
    EXPECT_EQ(boxes_.texts(), QStringList{"Download verified: all 22 settings words match"}) << state();
    // A poll every 100 ms after its answer: some 45 in five seconds.
    EXPECT_GE(under.polls, 25) << state();
    EXPECT_EQ(under.errors, 0) << state();
    EXPECT_TRUE(under.online) << state();

    // A wrong password, then the right one.
    under = {};
    keepOpenMs = 2000;
    boxes_.clear();
    f.sBitBtn_options_F4Click();
    f.optionsView().Button_Change_User_Access_levelClick();
    f.accessView().MaskEdit_Password->setText(QStringLiteral("WRONG"));
    f.accessView().Button_Change_password_OKClick();
    ASSERT_TRUE(waitUntil([&] { return under.polls >= 0; }, kTestMs + keepOpenMs)) << state();
    EXPECT_EQ(boxes_.texts(), QStringList{"Password is not correct !!!\r\r\nPlease try again"}) << state();
    EXPECT_EQ(under.errors, 0) << state();
    f.accessView().MaskEdit_Password->setText(QStringLiteral("QTX"));
    f.accessView().Button_Change_password_OKClick();
    EXPECT_TRUE(waitUntil([&] { return f.accessView().GroupBox_Settings->isVisibleTo(&f); }, kTestMs)) << state();
    EXPECT_TRUE(f.IsOnline()) << state();
}

TEST_F(AppE2E, ASecondWindowOnTheSamePortIsToldItIsInUse)
{
    ASSERT_TRUE(startUp()) << state();
    // A second program on the same folder's port: its own port, clock and boxes.
    SerialComPort secondPort;
    RecordingMessageBoxes secondBoxes;
    FormPlatform p;
    p.clock = &clock_;
    p.port = &secondPort;
    p.boxes = &secondBoxes;
    p.execModal = [](QDialog*) { return 1; };
    p.programDirectory = folder_.path();
    p.args = {QStringLiteral("-O")};
    TForm1 second(p);
    second.show();
    ASSERT_TRUE(waitUntil([&] { return !secondBoxes.texts().isEmpty(); }, kConnectMs)) << state();
    const QString box = secondBoxes.texts().first();
    EXPECT_TRUE(box.startsWith("COM port not available or USB cable not connected\r\r\n"
                               + folder_.linkPath() + ": in use by another program ("))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid())))
        << box.toStdString();
    EXPECT_FALSE(second.IsOnline());
    // The first window goes on polling.
    const int polls = int(wire().count(kPoll));
    EXPECT_TRUE(waitUntil([&] { return wire().count(kPoll) > polls + 2; }, kTestMs)) << state();
}

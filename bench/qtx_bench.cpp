// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-bench: how close the program comes to what the protocol allows, and
// what it costs beside a minimal Qt Widgets program. Runs qtx-tool against
// qtx-sim on a pseudo-terminal, prints a table and writes a CSV file.
//
//   qtx-bench [--csv FILE] [--runs N] [--seconds S] [--latency MS] [--tool FILE] [--callgrind] [--only PARTS]
//
// Every ratio is taken against a floor measured in the same run: the
// protocol's own minimum, or the minimal program (bench/minimal_widgets.cpp)
// run beside the tool. With --callgrind the polling is also counted in
// instructions under valgrind, which a loaded machine does not disturb.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "app/PlotWindow.h"
#include "app/TForm1.h"
#include "bench/BenchSupport.h"
#include "bench/MovingValues.h"
#include "live/LiveLog.h"
#include "live/Recorder.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/SerialComPort.h"
#include "sim/Device.h"
#include "app/views/TransferMenu.h"

using namespace bench;

namespace {

// One byte on the line: start bit, 8 data bits, parity, stop bit.
constexpr double kBitsPerByte = 11;
constexpr double kBaud = 921600;
// The program's own steps: Timer4 (link action), Timer3 (step sequencer),
// Timer1 (poll, after each answer).
constexpr double kLinkStepMs = 80;
constexpr double kSequencerStepMs = 30;
constexpr double kPollMs = 100;
// Step-sequencer ticks from the access word to the restart request of a
// download: 22 word writes, one tick at the end of each of the four pages,
// the end of the writes and the restart itself.
constexpr int kDownloadTicks = 22 + 4 + 2;

const QString kDongleId = QStringLiteral("S 56");
const QString kLastPage = QStringLiteral("M 5A 00 1B 00 05 7A");
const QString kPoll = QStringLiteral("M 44");
const QString kRestart = QStringLiteral("M 52");

struct Exchange {
    int request;
    int answer;
};

// The start-up's exchanges as the simulator answers them.
struct Exchanges {
    Exchange dongleId, setup1{16, 1}, setup2{16, 1}, setup3{3, 1}, controllerId, serial, access{6, 4};
    Exchange pages[4] = {{6, 34}, {6, 14}, {6, 12}, {6, 12}};
    Exchange poll{1, 30}, restart{1, 1};
    Exchanges()
    {
        const sim::Device d;
        dongleId = {1, int(d.dongleId.size()) + 2};
        controllerId = {1, int(d.controllerId.size()) + 2};
        serial = {1, int(d.serialNumber.size()) + 2};
    }
};

struct Options {
    QString csv;
    QString tool = QStringLiteral(QTX_TOOL_PATH);
    int runs = 5;
    int seconds = 30;
    int latency = 2;
    bool callgrind = false;
    QStringList only; // empty: every part
    bool wants(const char* part) const { return only.isEmpty() || only.contains(QLatin1String(part)); }
};

// Table sections, in the order printed.
enum Section { Cadence, StartUp, Transfer, Cost, Features, CommandLine };

struct Row {
    QString measure;
    QString unit;
    double measured = std::nan("");
    double reference = std::nan("");
    QString referenceIs;
    QString target; // empty: for information
    bool pass = true;
    Section section = Cadence;
};

QString fmt(double v, int decimals = 1)
{
    return std::isnan(v) ? QStringLiteral("-") : QString::number(v, 'f', decimals);
}

class Bench {
public:
    explicit Bench(Options o) : o_(std::move(o)), watch_(folder_.path()) {}
    bool prepare();
    void startUps();
    void polling();
    void downloads();
    void features();
    void openingRecording();
    void commandLine();
    void severalControllers();
    void instructions();
    void startUpInstructions(const QString& valgrind, const QString& dumps);
    void startUpRows();
    void report();

private:
    double rt(const Exchange& e) const { return o_.latency + (e.request + e.answer) * kBitsPerByte / kBaud * 1000.0; }
    std::unique_ptr<QProcess> launch(const QString& program, const QStringList& args, double* at);
    bool toolStartUp(QProcess& tool, double launched, int mark);
    double minimalStartUp(std::unique_ptr<QProcess>& p);
    // Periods of the minimal program's 100 ms timer between `fromMs` and `toMs`.
    std::vector<double> minimalTimerPeriods(QProcess& p, double fromMs, double toMs);
    void add(Section section, Row r)
    {
        r.section = section;
        rows_.push_back(std::move(r));
    }
    void note(const QString& s) { notes_ << s; }

    Options o_;
    Exchanges x_;
    ProgramFolder folder_;
    OpenWatch watch_;
    std::unique_ptr<Sim> sim_;
    std::vector<double> own_, shownToFirst_, upload_, toFirstPoll_, minimalOwn_;
    std::vector<Row> rows_;
    QStringList notes_;
    QString loadBefore_;
    double simRoundTrip_ = std::nan("");
};

bool Bench::prepare()
{
    loadBefore_ = loadAverage();
    if (!folder_.isValid()) {
        std::fprintf(stderr, "qtx-bench: no short scratch folder under /tmp\n");
        return false;
    }
    // The program beside its com.ini and presets, as it is installed.
    const QDir bin = QFileInfo(QStringLiteral(QTX_TOOL_PATH)).dir();
    if (!QFile::copy(o_.tool, folder_.filePath(QStringLiteral("qtx-tool")))) {
        std::fprintf(stderr, "qtx-bench: cannot copy %s\n", qPrintable(o_.tool));
        return false;
    }
    QFile::copy(bin.filePath(QStringLiteral("Can_preset_QTX.mmu")),
                folder_.filePath(QStringLiteral("Can_preset_QTX.mmu")));
    if (!folder_.writeComIni())
        return false;
    sim_ = std::make_unique<Sim>(folder_.filePath(QStringLiteral("sim.log")));
    if (!sim_->start({"--seed", "1", "--latency", QString::number(o_.latency)}) || !sim_->sync()
        || !folder_.pointAt(sim_->port())) {
        std::fprintf(stderr, "qtx-bench: %s\n", qPrintable(sim_->why()));
        return false;
    }
    simRoundTrip_ = sim_->roundTripMs(50);
    return true;
}

std::unique_ptr<QProcess> Bench::launch(const QString& program, const QStringList& args, double* at)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->setProgram(program);
    p->setArguments(args);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    watch_.arm();
    *at = nowMs();
    p->start();
    p->waitForStarted(10000);
    return p;
}

// Waits until the program polls, then takes the start-up's times from the
// simulator's log and the program folder's file opens.
bool Bench::toolStartUp(QProcess& tool, double launched, int mark)
{
    const bool polling = waitUntil(
        [&] {
            const QList<Request> r = sim_->requests().mid(mark);
            QStringList t;
            for (const Request& q : r)
                t << q.text;
            const int last = int(t.lastIndexOf(kLastPage));
            return (last >= 0 && t.mid(last).count(kPoll) >= 2) || tool.state() == QProcess::NotRunning;
        },
        20000);
    if (!polling || tool.state() == QProcess::NotRunning) {
        note(QStringLiteral("a start-up did not reach polling"));
        return false;
    }
    const QList<Request> r = sim_->requests().mid(mark);
    QStringList t;
    for (const Request& q : r)
        t << q.text;
    const int v = int(t.indexOf(kDongleId));
    const int z4 = int(t.indexOf(kLastPage));
    const int d = z4 < 0 ? -1 : int(t.indexOf(kPoll, z4));
    if (v < 0 || d < 0) {
        note(QStringLiteral("a start-up was not seen whole: ") + t.join(QStringLiteral(" | ")));
        return false;
    }
    // The window is shown when it reads its port setting (com.ini).
    const double shown = watch_.openedAt(QStringLiteral("com.ini"));
    if (v != 0 || z4 != 10 || d != 11)
        note(QStringLiteral("a start-up needed retries: ") + t.mid(0, d + 1).join(QStringLiteral(" | ")));
    if (shown > 0) {
        own_.push_back(shown - launched);
        shownToFirst_.push_back(r[v].ms - shown);
    }
    upload_.push_back(double(r[z4].simMs - r[v].simMs));
    toFirstPoll_.push_back(r[d].ms - launched);
    return true;
}

double Bench::minimalStartUp(std::unique_ptr<QProcess>& p)
{
    double launched = 0;
    double shown = -1;
    p = launch(QStringLiteral(QTX_MINIMAL_PATH), {}, &launched);
    QObject::connect(p.get(), &QProcess::readyReadStandardOutput, p.get(), [&] {
        if (shown < 0 && p->readAllStandardOutput().contains("shown"))
            shown = nowMs();
    });
    waitUntil([&] { return shown > 0 || p->state() == QProcess::NotRunning; }, 20000);
    QObject::disconnect(p.get(), &QProcess::readyReadStandardOutput, nullptr, nullptr);
    return shown > 0 ? shown - launched : std::nan("");
}

void Bench::startUps()
{
    for (int i = 0; i < o_.runs; ++i) {
        std::unique_ptr<QProcess> m;
        const double ms = minimalStartUp(m);
        if (!std::isnan(ms))
            minimalOwn_.push_back(ms);
        m->terminate();
        m->waitForFinished(10000);
    }
    for (int i = 0; i < o_.runs; ++i) {
        const int mark = int(sim_->requests().size());
        double launched = 0;
        auto tool = launch(folder_.filePath(QStringLiteral("qtx-tool")), {QStringLiteral("-O")}, &launched);
        toolStartUp(*tool, launched, mark);
        tool->terminate();
        tool->waitForFinished(10000);
    }
}

std::vector<double> Bench::minimalTimerPeriods(QProcess& p, double fromMs, double toMs)
{
    p.readAllStandardOutput();
    p.write("ticks\n");
    QByteArray out;
    waitUntil(
        [&] {
            out += p.readAllStandardOutput();
            return out.contains("ticks done") || p.state() == QProcess::NotRunning;
        },
        10000);
    std::vector<double> ticks;
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("tick ")) {
            const double t = line.mid(5).toDouble();
            if (t >= fromMs && t <= toMs)
                ticks.push_back(t);
        }
    }
    std::vector<double> periods;
    for (size_t i = 1; i < ticks.size(); ++i)
        periods.push_back(ticks[i] - ticks[i - 1]);
    return periods;
}

void Bench::polling()
{
    // The minimal program and the tool side by side over the same window.
    std::unique_ptr<QProcess> minimal;
    minimalStartUp(minimal);
    const int mark = int(sim_->requests().size());
    double launched = 0;
    auto tool = launch(folder_.filePath(QStringLiteral("qtx-tool")), {QStringLiteral("-O")}, &launched);
    if (!toolStartUp(*tool, launched, mark))
        return;
    // Settle: the first second of polling is not counted.
    waitUntil([] { return false; }, 1000);
    const int from = int(sim_->requests().size());
    const double t0 = nowMs();
    const CpuTime tool0 = cpuTime(tool->processId());
    const CpuTime min0 = cpuTime(minimal->processId());
    waitUntil([&] { return nowMs() - t0 >= o_.seconds * 1000.0; }, o_.seconds * 1000 + 1000);
    const double t1 = nowMs();
    const CpuTime tool1 = cpuTime(tool->processId());
    const CpuTime min1 = cpuTime(minimal->processId());
    const double toolHwm = double(peakRssKiB(tool->processId())) / 1024.0;
    const double minHwm = double(peakRssKiB(minimal->processId())) / 1024.0;
    const QList<Request> r = sim_->requests().mid(from);
    const std::vector<double> floorPeriods = minimalTimerPeriods(*minimal, t0, t1);
    tool->terminate();
    minimal->terminate();
    tool->waitForFinished(10000);
    minimal->waitForFinished(10000);

    std::vector<double> periods;
    int others = 0;
    for (int i = 1; i < r.size(); ++i) {
        if (r[i].text == kPoll && r[i - 1].text == kPoll)
            periods.push_back(r[i].simMs - r[i - 1].simMs);
        else
            ++others;
    }
    if (others)
        note(QStringLiteral("%1 requests other than polls during the polling window").arg(others));
    const double period = kPollMs + rt(x_.poll);
    const double med = median(periods);
    const double p99 = percentile(periods, 99);
    const double floorMed = median(floorPeriods);
    const double floorSpread = percentile(floorPeriods, 99) - floorMed;
    add(Cadence, {QStringLiteral("Poll period, median (%1 polls)").arg(periods.size()), "ms", med, period,
                  "100 ms + answer round trip", "within 1 ms", std::abs(med - period) <= 1});
    add(Cadence, {QStringLiteral("Poll period, 99th percentile"), "ms", p99, period, "100 ms + answer round trip", "",
                  true});
    add(Cadence, {QStringLiteral("Minimal program's 100 ms timer, median (%1 periods)").arg(floorPeriods.size()), "ms",
                  floorMed, 100, "its interval", "", true});
    add(Cadence, {"Poll period spread: 99th percentile - median", "ms", p99 - med, floorSpread,
                  "the minimal program's 100 ms timer, the same", "floor + 2 ms", p99 - med <= floorSpread + 2});
    note(QStringLiteral("poll periods: min %1, max %2 ms; the minimal program's timer: min %3, max %4 ms")
             .arg(fmt(percentile(periods, 0), 2), fmt(percentile(periods, 100), 2), fmt(percentile(floorPeriods, 0), 2),
                  fmt(percentile(floorPeriods, 100), 2)));
    note(QStringLiteral("round trips: computed %1 ms for a poll (latency + 31 bytes at 921600 baud); measured on the "
                        "pty %2 ms for the 11-byte identification (median of 50)")
             .arg(fmt(rt(x_.poll), 2), fmt(simRoundTrip_, 2)));

    const double minutes = (t1 - t0) / 60000.0;
    const double seconds = (t1 - t0) / 1000.0;
    const double toolCpu = (tool1.total() - tool0.total()) / seconds * 100.0;
    const double minCpu = (min1.total() - min0.total()) / seconds * 100.0;
    note(QStringLiteral("CPU while polling, on a CPU (user + system in clock ticks): qtx-tool %1 s (%2 + %3), minimal "
                        "%4 s (%5 + %6) in %7 s")
             .arg(fmt(tool1.total() - tool0.total(), 3), fmt(tool1.user - tool0.user, 2),
                  fmt(tool1.system - tool0.system, 2), fmt(min1.total() - min0.total(), 3),
                  fmt(min1.user - min0.user, 2), fmt(min1.system - min0.system, 2), fmt(seconds, 1)));
    add(Cost, {"CPU while polling (% of one core)", "%", toolCpu, minCpu, "minimal Qt Widgets program", "at most 1.3 x",
               toolCpu <= 1.3 * minCpu});
    add(Cost, {"CPU time per minute while polling", "s/min", (tool1.total() - tool0.total()) / minutes,
               (min1.total() - min0.total()) / minutes, "minimal Qt Widgets program", "", true});
    add(Cost, {"Peak resident memory (VmHWM)", "MiB", toolHwm, minHwm, "minimal Qt Widgets program", "at most 1.25 x",
               toolHwm <= 1.25 * minHwm});
}

void Bench::downloads()
{
    // The download runs in this process, on the program's own window and
    // the real serial backend: there is no way to click in another process.
    Sim sim(folder_.filePath(QStringLiteral("sim-download.log")));
    if (!sim.start({"--seed", "2", "--latency", QString::number(o_.latency)}) || !sim.sync()
        || !folder_.pointAt(sim.port())) {
        note(QStringLiteral("download not measured: ") + sim.why());
        return;
    }
    QtClock clock;
    SerialComPort port;
    RecordingMessageBoxes boxes;
    const FormPlatform p = InProcessPlatform(clock, port, boxes, folder_.path());
    std::vector<double> durations;
    {
        TForm1 form(p);
        form.show();
        auto texts = [&](int from) {
            QStringList t;
            for (const Request& q : sim.requests().mid(from))
                t << q.text;
            return t;
        };
        for (int i = 0; i < o_.runs; ++i) {
            const int mark = int(sim.requests().size());
            // Polling steadily before each click.
            if (!waitUntil([&] { return texts(mark).count(kPoll) >= 3; }, 20000))
                break;
            const int from = int(sim.requests().size());
            const double click = nowMs();
            form.transferMenu().sBitBtn_DownloadClick();
            const bool done = waitUntil(
                [&] {
                    const QStringList t = texts(from);
                    const int r = int(t.indexOf(kRestart));
                    return r >= 0 && t.indexOf(kPoll, r) > r;
                },
                20000);
            if (!done) {
                note(QStringLiteral("a download did not finish: ") + texts(from).join(QStringLiteral(" | ")));
                break;
            }
            const QList<Request> r = sim.requests().mid(from);
            QStringList t;
            for (const Request& q : r)
                t << q.text;
            const int restart = int(t.indexOf(kRestart));
            const int poll = int(t.indexOf(kPoll, restart));
            // 4 dongle exchanges, identification, access word, 22 words.
            if (restart != 4 + 2 + 22 + (t.value(0) == kPoll ? 1 : 0))
                note(QStringLiteral("a download needed retries: ") + t.join(QStringLiteral(" | ")));
            // The poll goes out as the restart's answer is read.
            durations.push_back(r[poll].ms - click);
        }
        if (!boxes.shown().isEmpty())
            note(QStringLiteral("message boxes during the downloads: ") + boxes.texts().join(QStringLiteral(" | ")));
    }
    const double minimum = 2 * kLinkStepMs + kDownloadTicks * kSequencerStepMs + rt(x_.dongleId) + rt(x_.setup1)
                           + rt(x_.setup2) + rt(x_.setup3) + rt(x_.controllerId) + rt(x_.access) + rt(x_.restart);
    const double med = median(durations);
    add(Transfer,
        {QStringLiteral("Download, click to restart answered (median of %1)").arg(durations.size()), "ms", med, minimum,
         "80+80 ms link steps, 28 x 30 ms steps, round trips", "within 10 %", med <= 1.1 * minimum});
}

namespace {
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the event loop for `ms`, looking at nothing meanwhile: the bench's own
// share of the process's CPU stays out of what is measured.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

void Bench::features()
{
    // Recording and the plot window run in the window's process, but the
    // window offers neither yet: they run here, beside a window made here
    // on the real serial port (as for the download), fed by its session
    // with every live-data answer it accepts.
    Sim sim(folder_.filePath(QStringLiteral("sim-features.log")));
    if (!sim.start({"--seed", "3", "--latency", QString::number(o_.latency)}) || !sim.sync()
        || !folder_.pointAt(sim.port())) {
        note(QStringLiteral("recording and plot not measured: ") + sim.why());
        return;
    }
    QtClock clock;
    SerialComPort port;
    RecordingMessageBoxes boxes;
    TForm1 form(InProcessPlatform(clock, port, boxes, folder_.path()));
    std::function<void(const LiveValues&)> feed;
    int answers = 0;
    LiveValues last{};
    QObject::connect(&form.session(), &Session::liveData, &form,
                     [&](const QByteArray& answer, int commErrorsBefore, std::optional<int> testOutput) {
                         ++answers;
                         last = LiveValuesFromAnswer(answer, testOutput, commErrorsBefore);
                         if (feed)
                             feed(last);
                     });
    form.show();
    if (!waitUntil([&] { return answers >= 10; }, 20000)) {
        note(QStringLiteral("recording and plot not measured: the window did not poll"));
        return;
    }
    struct Phase {
        double cpuMs = 0;
        double wallMs = 0;
        int answers = 0;
        double cpuPercent() const { return cpuMs / wallMs * 100.0; }
        void measure(int ms, const int& answersSoFar)
        {
            const int a0 = answersSoFar;
            const double cpu0 = processCpuMs();
            const double t0 = nowMs();
            idleFor(ms);
            cpuMs += processCpuMs() - cpu0;
            wallMs += nowMs() - t0;
            answers += answersSoFar - a0;
        }
    };
    // Recording on and off by turns, two seconds each, so that what else the
    // machine does falls on both alike.
    Phase plain, recording;
    QTemporaryDir recordings;
    Recorder recorder(clock);
    recorder.start(recordings.path(), QStringLiteral("QT-BENCH"), QDateTime::currentDateTime());
    constexpr int kSliceMs = 2000;
    for (int done = 0; done < o_.seconds * 1000; done += kSliceMs) {
        feed = nullptr;
        plain.measure(kSliceMs, answers);
        feed = [&](const LiveValues& v) { recorder.append(v); };
        recording.measure(kSliceMs, answers);
    }
    feed = nullptr;
    recorder.stop();

    // The whole history in view: what grows with the length of a recording.
    auto plotOver = [&](int minutes) {
        PlotWindow plot(PlotPlatform{&clock, &boxes, {}, QString()});
        const QDateTime now = QDateTime::currentDateTime();
        for (qint64 i = qint64(minutes) * 600; i > 0; --i)
            plot.append(now.addMSecs(-i * 100), last);
        plot.show();
        plot.setSpan(PlotWindow::All);
        feed = [&](const LiveValues& v) { plot.append(QDateTime::currentDateTime(), v); };
        Phase p;
        p.measure(o_.seconds * 1000, answers);
        feed = nullptr;
        return p;
    };
    const Phase plot5 = plotOver(5);
    const Phase plot60 = plotOver(60);

    add(Features, {"CPU while polling, the window in the bench's process", "%", plain.cpuPercent(), std::nan(""), "-",
                   "", true});
    add(Features, {"  with recording on", "%", recording.cpuPercent(), plain.cpuPercent(), "the same without recording",
                   "under 1.1 x", recording.cpuPercent() < 1.1 * plain.cpuPercent()});
    add(Features, {"  with the plot window open, all of 5 min of data", "%", plot5.cpuPercent(), plain.cpuPercent(),
                   "the same without the plot window", "under 2 x", plot5.cpuPercent() < 2 * plain.cpuPercent()});
    add(Features, {"  with the plot window open, all of 60 min of data", "%", plot60.cpuPercent(), plot5.cpuPercent(),
                   "the plot window over 5 min of data", "at most 1.2 x", plot60.cpuPercent() <= 1.2 * plot5.cpuPercent()});
    note(QStringLiteral("answers fed: %1 plain, %2 recording, %3 and %4 to the plot; recording wrote %5 lines")
             .arg(plain.answers)
             .arg(recording.answers)
             .arg(plot5.answers)
             .arg(plot60.answers)
             .arg(recorder.lineCount()));
}

void Bench::openingRecording()
{
    // A recording as long as the longest one seen in the workshop (100 h,
    // some 270 MB), opened in a plot window while the window polls the
    // simulator on the real serial port and records every answer (F8): how
    // fast it is read, and whether the link and the recording keep their
    // pace meanwhile.
    constexpr qint64 kLines = 100 * 36000;
    QTemporaryDir scratch;
    const QString path = QDir(scratch.path()).filePath(QStringLiteral("long.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            note(QStringLiteral("opening a recording not measured: cannot write ") + path);
            return;
        }
        file.write(LiveLogHeader().toUtf8());
        // A fixed offset: no look-up of the local zone for every line.
        const QDateTime start = QDateTime::currentDateTime().addDays(-5).toOffsetFromUtc(3600);
        QByteArray lines;
        for (qint64 i = 0; i < kLines; ++i) {
            lines += LiveLogLine(LiveLogRow{start.addMSecs(i * 100), i * 100, MovingValues(i)}).toUtf8();
            if (lines.size() > (1 << 20) || i == kLines - 1) {
                file.write(lines);
                lines.clear();
            }
        }
    }
    const double megabytes = double(QFileInfo(path).size()) / 1e6;

    Sim sim(folder_.filePath(QStringLiteral("sim-recording.log")));
    if (!sim.start({"--seed", "4", "--latency", QString::number(o_.latency)}) || !sim.sync()
        || !folder_.pointAt(sim.port())) {
        note(QStringLiteral("opening a recording not measured: ") + sim.why());
        return;
    }
    QtClock clock;
    SerialComPort port;
    RecordingMessageBoxes boxes;
    TForm1 form(InProcessPlatform(clock, port, boxes, folder_.path()));
    Recorder recorder(clock);
    std::vector<double> answers; // when each was accepted
    QObject::connect(&form.session(), &Session::liveData, &form,
                     [&](const QByteArray& answer, int commErrorsBefore, std::optional<int> testOutput) {
                         answers.push_back(nowMs());
                         recorder.append(LiveValuesFromAnswer(answer, testOutput, commErrorsBefore));
                     });
    form.show();
    PlotWindow plot(PlotPlatform{&clock, &boxes, {}, QString()});
    plot.resize(1000, 640);
    plot.show();
    if (!waitUntil([&] { return answers.size() >= 10; }, 20000)) {
        note(QStringLiteral("opening a recording not measured: the window did not poll"));
        return;
    }
    recorder.start(scratch.path(), QStringLiteral("QT-BENCH"), QDateTime::currentDateTime());
    waitUntil([] { return false; }, 1000);
    // The longest time from one answer to the next among those that came
    // between `from` and `to`.
    auto longestGap = [&](double from, double to) {
        double longest = 0;
        for (size_t i = 1; i < answers.size(); ++i)
            if (answers[i] >= from && answers[i] <= to)
                longest = std::max(longest, answers[i] - answers[i - 1]);
        return longest;
    };
    // The loop's turns: a zero timer runs once each time round.
    struct Turn {
        double ms;
        bool reading; // a slice's turn; the last, which draws the whole recording, is not
    };
    std::vector<Turn> turns;
    double lastTurn = 0;
    QTimer turnTimer;
    QObject::connect(&turnTimer, &QTimer::timeout, [&] {
        const double now = nowMs();
        turns.push_back({now - lastTurn, plot.reading()});
        lastTurn = now;
    });

    // Opened three times over, one after the other: a busy machine makes
    // any one of them slower.
    constexpr int kOpens = 3;
    std::vector<double> rates;
    double cpuMs = 0;
    const double t0 = nowMs();
    lastTurn = t0;
    turnTimer.start(0);
    for (int i = 0; i < kOpens; ++i) {
        const double cpu0 = processCpuMs();
        const bool opened = plot.openRecording(path);
        const bool read = opened && waitUntil([&] { return !plot.reading(); }, 600000);
        const double cpu1 = processCpuMs();
        if (!read || plot.history().sampleCount() != kLines) {
            note(QStringLiteral("opening a recording: not read whole (%1 samples); messages: %2")
                     .arg(plot.history().sampleCount())
                     .arg(boxes.texts().join(QStringLiteral(" | "))));
            return;
        }
        rates.push_back(megabytes / ((cpu1 - cpu0) / 1000));
        cpuMs += cpu1 - cpu0;
        waitUntil([] { return false; }, 200); // the recording drawn
    }
    turnTimer.stop();
    const double t1 = nowMs();
    // As long again with the recording shown, for the same measure of the link.
    waitUntil([] { return false; }, int(t1 - t0));
    const double t2 = nowMs();
    recorder.stop();
    const double rate = median(rates);
    add(Features, {QStringLiteral("Opening a recording, 100 h (%1 MB), median of %2").arg(fmt(megabytes, 0)).arg(kOpens),
                   "MB/s", rate, 100, "276 MB opened in under 3 s of CPU", "at least 1 x", rate >= 100});
    auto answersBetween = [&](double from, double to) {
        return double(std::count_if(answers.begin(), answers.end(), [&](double a) { return a > from && a <= to; }));
    };
    const double answersWhile = answersBetween(t0, t1);
    const double answersAfter = answersBetween(t1, t2);
    add(Features, {"  live-data answers meanwhile (and so lines recorded)", "", answersWhile, answersAfter,
                   "the same as long after, the recording shown", "at least 0.9 x",
                   answersWhile >= 0.9 * answersAfter});
    add(Features, {"  longest gap between live-data answers meanwhile", "ms", longestGap(t0, t1), longestGap(t1, t2),
                   "the same as long after", "", true});
    std::vector<double> slices, others;
    for (const Turn& t : turns)
        (t.reading ? slices : others).push_back(t.ms);
    add(Features, {"  longest turn of the event loop while reading", "ms", percentile(slices, 100),
                   double(PlotWindow::kReadSliceMs), "a slice's time budget", "", true});
    add(Features, {"  longest turn of the event loop once read (drawing it)", "ms", percentile(others, 100),
                   std::nan(""), "-", "", true});
    note(QStringLiteral("opening a recording: %1 to %2 MB/s; %3 s of CPU in %4 s; %5 turns of the loop while "
                        "reading, the 99th percentile %6 ms; the recording under way wrote %7 lines in all")
             .arg(fmt(percentile(rates, 0), 1), fmt(percentile(rates, 100), 1), fmt(cpuMs / 1000, 2),
                  fmt((t1 - t0) / 1000, 2))
             .arg(slices.size())
             .arg(fmt(percentile(slices, 99), 1))
             .arg(recorder.lineCount()));
}

namespace {
// A program run to its end: wall time from start to exit and its peak
// resident memory (VmHWM), read until the moment it ends. (The kernel's own
// ru_maxrss of a spawned child starts from this process's size.)
struct Ended {
    double ms = std::nan("");
    double peakMiB = std::nan("");
    int exitCode = -1;
};

Ended runToEnd(const QString& program, const QStringList& args, const QString& stateFolder)
{
    QList<QByteArray> argv8{QFile::encodeName(program)};
    for (const QString& a : args)
        argv8 << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& a : argv8)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its log for support goes to the scratch folder, not the user's.
    const QByteArray state = "XDG_STATE_HOME=" + QFile::encodeName(stateFolder);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        if (qstrncmp(*e, "XDG_STATE_HOME=", 15) != 0)
            envp.push_back(*e);
    }
    envp.push_back(const_cast<char*>(state.constData()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    Ended r;
    const double t0 = nowMs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return r;
    int status = 0;
    long long peakKiB = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0)
            return r;
        peakKiB = std::max(peakKiB, static_cast<long long>(peakRssKiB(pid)));
        usleep(500);
    }
    r.ms = nowMs() - t0;
    r.peakMiB = double(peakKiB) / 1024.0;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
} // namespace

void Bench::commandLine()
{
    // qtx-cli read against the simulator, from process start to its end,
    // beside its own start-up and end (--version) and the protocol's
    // minimum; its memory beside a minimal QCoreApplication program.
    QTemporaryDir scratch;
    const QString file = QDir(scratch.path()).filePath(QStringLiteral("read.Qtx"));
    std::vector<double> versionMs, readMs, readMiB, floorMiB;
    for (int i = 0; i < o_.runs; ++i) {
        const Ended version = runToEnd(QStringLiteral(QTX_CLI_PATH), {QStringLiteral("--version")}, scratch.path());
        const Ended read = runToEnd(QStringLiteral(QTX_CLI_PATH),
                                    {QStringLiteral("read"), file, QStringLiteral("--port"), sim_->port(),
                                     QStringLiteral("--no-backup")},
                                    scratch.path());
        const Ended floor = runToEnd(QStringLiteral(QTX_MINIMAL_CORE_PATH), {}, scratch.path());
        if (version.exitCode != 0 || read.exitCode != 0 || floor.exitCode != 0) {
            note(QStringLiteral("a qtx-cli run failed: --version %1, read %2, minimal %3")
                     .arg(version.exitCode)
                     .arg(read.exitCode)
                     .arg(floor.exitCode));
            continue;
        }
        versionMs.push_back(version.ms);
        readMs.push_back(read.ms);
        readMiB.push_back(read.peakMiB);
        floorMiB.push_back(floor.peakMiB);
    }
    if (readMs.empty())
        return;
    // The session's first link step, the exchanges of the connection and the
    // four pages, and the step at which the upload ends.
    const double protocol = 2 * kLinkStepMs + kSequencerStepMs + rt(x_.dongleId) + rt(x_.setup1) + rt(x_.setup2)
                            + rt(x_.setup3) + rt(x_.controllerId) + rt(x_.serial) + rt(x_.access) + rt(x_.pages[0])
                            + rt(x_.pages[1]) + rt(x_.pages[2]) + rt(x_.pages[3]);
    const double own = median(versionMs);
    const double read = median(readMs);
    add(CommandLine, {QStringLiteral("qtx-cli --version: process start to end (median of %1)").arg(versionMs.size()),
                      "ms", own, std::nan(""), "-", "", true});
    add(CommandLine, {QStringLiteral("qtx-cli read: process start to end (median of %1)").arg(readMs.size()), "ms",
                      read, own + protocol, "its own start and end + link steps, round trips", "within 5 %",
                      read <= 1.05 * (own + protocol)});
    const double peak = percentile(readMiB, 100);
    const double floorPeak = percentile(floorMiB, 100);
    add(CommandLine, {"qtx-cli read: peak resident memory (VmHWM, largest run)", "MiB", peak, floorPeak,
                      "minimal QCoreApplication program", "at most 1.2 x", peak <= 1.2 * floorPeak});
}

void Bench::severalControllers()
{
    // qtx-cli write on one, two and four controllers at once, each on a
    // qtx-sim of its own, from process start to its end. The ports run side
    // by side on one event loop, each at the protocol's own pace (the
    // session's waits are the same as for one), so more controllers should
    // take hardly longer than one.
    QTemporaryDir scratch;
    std::vector<std::unique_ptr<Sim>> sims;
    QStringList ports;
    for (int i = 0; i < 4; ++i) {
        sims.push_back(std::make_unique<Sim>(folder_.filePath(QStringLiteral("sim-controllers-%1.log").arg(i))));
        if (!sims.back()->start({"--seed", QString::number(10 + i), "--latency", QString::number(o_.latency)})) {
            note(QStringLiteral("several controllers not measured: ") + sims.back()->why());
            return;
        }
        ports << QStringLiteral("--port") << sims.back()->port();
    }
    const QString cli = QStringLiteral(QTX_CLI_PATH);
    const QString file = QDir(scratch.path()).filePath(QStringLiteral("controllers.Qtx"));
    if (runToEnd(cli, {QStringLiteral("read"), file, QStringLiteral("--no-backup"), ports[0], ports[1]}, scratch.path())
            .exitCode != 0) {
        note(QStringLiteral("several controllers not measured: the map file could not be read"));
        return;
    }
    std::map<int, std::vector<double>> ms;
    for (int i = 0; i < o_.runs; ++i) {
        for (const int n : {1, 2, 4}) {
            const Ended write = runToEnd(
                cli, QStringList{QStringLiteral("write"), file, QStringLiteral("--no-backup")} + ports.mid(0, 2 * n),
                scratch.path());
            if (write.exitCode != 0) {
                note(QStringLiteral("a qtx-cli write on %1 controllers failed: exit %2").arg(n).arg(write.exitCode));
                continue;
            }
            ms[n].push_back(write.ms);
        }
    }
    if (ms[1].empty() || ms[2].empty() || ms[4].empty())
        return;
    const double one = median(ms[1]);
    const double two = median(ms[2]);
    const double four = median(ms[4]);
    add(CommandLine, {QStringLiteral("qtx-cli write, one controller: process start to end (median of %1)")
                          .arg(ms[1].size()),
                      "ms", one, std::nan(""), "-", "", true});
    add(CommandLine, {QStringLiteral("qtx-cli write, two controllers at once (median of %1)").arg(ms[2].size()), "ms",
                      two, one, "one controller", "at most 1.5 x", two <= 1.5 * one});
    add(CommandLine, {QStringLiteral("qtx-cli write, four controllers at once (median of %1)").arg(ms[4].size()), "ms",
                      four, one, "one controller", "at most 1.2 x", four <= 1.2 * one});
}

void Bench::instructions()
{
    // The same polling counted in instructions under callgrind: the same
    // for the same work, however loaded the machine is.
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    const QString control = QStandardPaths::findExecutable(QStringLiteral("callgrind_control"));
    if (valgrind.isEmpty() || control.isEmpty()) {
        note(QStringLiteral("instructions not counted: valgrind is not installed"));
        return;
    }
    if (!folder_.pointAt(sim_->port())) {
        note(QStringLiteral("instructions not counted: the program folder cannot name the simulator"));
        return;
    }
    QTemporaryDir dumps;
    auto underCallgrind = [&](const QString& program, const QStringList& args, const QString& name) {
        double launched = 0;
        return launch(valgrind,
                      QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--instr-atstart=no"),
                                  QStringLiteral("--callgrind-out-file=") + dumps.filePath(name), program}
                          + args,
                      &launched);
    };
    auto minimal = underCallgrind(QStringLiteral(QTX_MINIMAL_PATH), {}, QStringLiteral("minimal"));
    const int mark = int(sim_->requests().size());
    auto tool = underCallgrind(folder_.filePath(QStringLiteral("qtx-tool")), {QStringLiteral("-O")},
                               QStringLiteral("tool"));
    auto polls = [&](int from) {
        int n = 0;
        for (const Request& q : sim_->requests().mid(from))
            n += q.text == kPoll;
        return n;
    };
    const bool polling = waitUntil(
        [&] {
            QStringList t;
            for (const Request& q : sim_->requests().mid(mark))
                t << q.text;
            const int last = int(t.lastIndexOf(kLastPage));
            return last >= 0 && t.mid(last).count(kPoll) >= 10;
        },
        120000);
    auto control1 = [&](QProcess& p, const QStringList& args) {
        QProcess c;
        c.start(control, args + QStringList{QString::number(p.processId())});
        c.waitForFinished(30000);
    };
    if (polling) {
        const int from = int(sim_->requests().size());
        control1(*tool, {QStringLiteral("-i"), QStringLiteral("on")});
        control1(*minimal, {QStringLiteral("-i"), QStringLiteral("on")});
        const double t0 = nowMs();
        waitUntil([] { return false; }, o_.seconds * 1000);
        control1(*tool, {QStringLiteral("-d")});
        control1(*minimal, {QStringLiteral("-d")});
        const double t1 = nowMs();
        const int toolPolls = polls(from);
        const int ticks = int(minimalTimerPeriods(*minimal, t0, t1).size());
        auto summary = [&](const QString& name) {
            QFile f(dumps.filePath(name + QStringLiteral(".1")));
            if (!f.open(QIODevice::ReadOnly))
                return std::nan("");
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("summary: "))
                    return line.mid(9).trimmed().toDouble();
            return std::nan("");
        };
        const double toolPerCycle = summary(QStringLiteral("tool")) / toolPolls;
        const double minPerCycle = summary(QStringLiteral("minimal")) / ticks;
        add(Cost, {QStringLiteral("Instructions per poll while polling (callgrind, %1 polls)").arg(toolPolls), "k",
                   toolPerCycle / 1000, minPerCycle / 1000, "minimal Qt Widgets program, per 100 ms tick",
                   "at most 1.3 x", toolPerCycle <= 1.3 * minPerCycle});
    } else {
        note(QStringLiteral("instructions not counted: the tool did not poll under valgrind"));
    }
    tool->kill();
    minimal->kill();
    tool->waitForFinished(10000);
    minimal->waitForFinished(10000);
    startUpInstructions(valgrind, dumps.path());
}

void Bench::startUpInstructions(const QString& valgrind, const QString& dumps)
{
    // From the first instruction (the dynamic linker's) to the window shown:
    // the tool's FormShow, where it reads com.ini, and the minimal program's
    // own mark.
    const QString annotate = QStandardPaths::findExecutable(QStringLiteral("callgrind_annotate"));
    auto profile = [&](const QString& program, const QStringList& args, const QString& shownAt,
                       const QString& name) -> QHash<QString, double> {
        const QString dump = QDir(dumps).filePath(name);
        double launched = 0;
        auto p = launch(valgrind,
                        QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--dump-before=") + shownAt,
                                    QStringLiteral("--callgrind-out-file=") + dump, program}
                            + args,
                        &launched);
        const bool dumped = waitUntil([&] { return QFileInfo::exists(dump + QStringLiteral(".1")); }, 120000);
        waitUntil([] { return false; }, 500); // the dump written whole
        p->kill();
        p->waitForFinished(10000);
        QHash<QString, double> cost;
        if (!dumped || annotate.isEmpty())
            return cost;
        QProcess a;
        a.start(annotate, {QStringLiteral("--inclusive=yes"), QStringLiteral("--threshold=100"), dump + QStringLiteral(".1")});
        a.waitForFinished(60000);
        for (const QByteArray& line : a.readAllStandardOutput().split('\n')) {
            const QByteArray t = line.trimmed();
            const int space = t.indexOf(' ');
            if (space <= 0)
                continue;
            const double ir = QString::fromLatin1(t.left(space)).remove(QLatin1Char(',')).toDouble();
            const QString rest = QString::fromLatin1(t.mid(space));
            if (rest.contains(QStringLiteral("PROGRAM TOTALS")))
                cost.insert(QStringLiteral("total"), ir);
            // The first (largest) line of a function is its outermost call.
            const int colon = rest.indexOf(QLatin1Char(':'));
            const QString function = rest.mid(colon + 1).section(QLatin1Char('['), 0, 0).trimmed();
            if (colon > 0 && !cost.contains(function))
                cost.insert(function, ir);
        }
        return cost;
    };
    const auto tool = profile(folder_.filePath(QStringLiteral("qtx-tool")), {QStringLiteral("-O")},
                              QStringLiteral("TForm1::FormShow()"), QStringLiteral("startup-tool"));
    const auto minimal = profile(QStringLiteral(QTX_MINIMAL_PATH), {}, QStringLiteral("qtxWindowShown"),
                                 QStringLiteral("startup-minimal"));
    const double toolTotal = tool.value(QStringLiteral("total"), std::nan(""));
    const double minTotal = minimal.value(QStringLiteral("total"), std::nan(""));
    if (std::isnan(toolTotal) || std::isnan(minTotal)) {
        note(QStringLiteral("start-up instructions not counted: no profile"));
        return;
    }
    add(StartUp, {"Own start-up in instructions (callgrind)", "M", toolTotal / 1e6, minTotal / 1e6,
                  "minimal Qt Widgets program", "at most 1.5 x", toolTotal <= 1.5 * minTotal});
    auto m = [](const QHash<QString, double>& c, const char* function) {
        return fmt(c.value(QString::fromLatin1(function), std::nan("")) / 1e6, 1);
    };
    note(QStringLiteral("start-up instructions, qtx-tool (minimal program) in millions: dynamic linking %1 (%2), "
                        "the font database %3 (%4), QApplication %5 (%6), skin %7, the window made %8 (of which its "
                        "controls %9, their font lookups with the loading of the database %10, the preset grid "
                        "%11), shown %12 (%13)")
             .arg(m(tool, "_dl_start"), m(minimal, "_dl_start"), m(tool, "QFontDatabasePrivate::ensureFontDatabase()"),
                  m(minimal, "QFontDatabasePrivate::ensureFontDatabase()"),
                  m(tool, "QApplication::QApplication(int&, char**, int)"),
                  m(minimal, "QApplication::QApplication(int&, char**, int)"), m(tool, "ApplySkin(QApplication&)"),
                  m(tool, "TForm1::TForm1(FormPlatform, QWidget*)"), m(tool, "MainWindowUi::setupUi(QWidget*)"))
             .arg(m(tool, "QFontDatabasePrivate::findFont(QFontDef const&, int, bool)"),
                  m(tool, "TForm9::TForm9(QWidget*)"), m(tool, "QWidget::show()"), m(minimal, "QWidget::show()")));
}

void Bench::startUpRows()
{
    const double own = median(own_);
    const double floorOwn = median(minimalOwn_);
    add(StartUp, {QStringLiteral("Own start-up: process start to window shown (median of %1)").arg(own_.size()), "ms",
                  own, floorOwn, "minimal Qt Widgets program", "at most 1.5 x", own <= 1.5 * floorOwn});
    add(StartUp, {"Start-up: window shown to first request", "ms", median(shownToFirst_), kLinkStepMs,
                  "80 ms link step", "", true});
    const double upload = kLinkStepMs + kSequencerStepMs + rt(x_.dongleId) + rt(x_.setup1) + rt(x_.setup2)
                          + rt(x_.setup3) + rt(x_.controllerId) + rt(x_.serial) + rt(x_.access) + rt(x_.pages[0])
                          + rt(x_.pages[1]) + rt(x_.pages[2]);
    const double upMed = median(upload_);
    add(StartUp, {"Start-up upload: first request to last page read", "ms", upMed, upload,
                  "80+30 ms steps, round trips", "within 10 %", upMed <= 1.1 * upload});
    const double firstPoll = own + upload + rt(x_.pages[3]) + kLinkStepMs + kPollMs;
    const double fpMed = median(toFirstPoll_);
    add(StartUp, {"Process start to first poll", "ms", fpMed, firstPoll, "own start-up + 80+80+30+100 ms + round trips",
                  "within 10 %", fpMed <= 1.1 * firstPoll});

}

void Bench::report()
{
    if (!toFirstPoll_.empty())
        startUpRows();
    std::vector<Row> order = rows_;
    std::stable_sort(order.begin(), order.end(), [](const Row& a, const Row& b) { return a.section < b.section; });

    QTextStream out(stdout);
    out << "qtx-bench: Qt " << QLibraryInfo::version().toString() << ", " << QThread::idealThreadCount()
        << " cores, load " << loadBefore_ << " before, " << loadAverage() << " after; simulator latency " << o_.latency
        << " ms, " << o_.runs << " runs, " << o_.seconds << " s of polling\n\n";
    const QString line = QStringLiteral("%1  %2  %3  %4  %5  %6\n");
    out << line.arg(QStringLiteral("Measure"), -62)
               .arg(QStringLiteral("Measured"), 10)
               .arg(QStringLiteral("Reference"), 10)
               .arg(QStringLiteral("Ratio"), 6)
               .arg(QStringLiteral("Target"), -14)
               .arg(QStringLiteral("Result"));
    for (const Row& r : order) {
        const QString unit = QStringLiteral(" ") + r.unit;
        out << line.arg(r.measure, -62)
                   .arg(fmt(r.measured, r.unit == "%" ? 2 : 1) + unit, 10)
                   .arg(fmt(r.reference, r.unit == "%" ? 2 : 1) + unit, 10)
                   .arg(fmt(r.measured / r.reference, 2), 6)
                   .arg(r.target.isEmpty() ? QStringLiteral("-") : r.target, -14)
                   .arg(r.target.isEmpty() ? QStringLiteral("-")
                                           : (r.pass ? QStringLiteral("met") : QStringLiteral("MISSED")));
    }
    out << "\nReference of each row:\n";
    for (const Row& r : order)
        out << "  " << r.measure << ": " << r.referenceIs << "\n";
    for (const QString& n : notes_)
        out << "note: " << n << "\n";
    out.flush();

    if (o_.csv.isEmpty())
        return;
    QFile f(o_.csv);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "qtx-bench: cannot write %s\n", qPrintable(o_.csv));
        return;
    }
    QTextStream csv(&f);
    auto quote = [](QString s) {
        return QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    csv << "measure,unit,measured,reference,reference_is,ratio,target,result\n";
    for (const Row& r : order) {
        csv << quote(r.measure) << ',' << r.unit << ',' << fmt(r.measured, 3) << ',' << fmt(r.reference, 3) << ','
            << quote(r.referenceIs) << ',' << fmt(r.measured / r.reference, 3) << ',' << quote(r.target) << ','
            << (r.target.isEmpty() ? "" : (r.pass ? "met" : "missed")) << '\n';
    }
    out << "\nCSV: " << o_.csv << "\n";
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows made here report their sessions as the program does;
    // the table is what is wanted on the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("qtx.*=false"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("qtx-tool benchmarks against qtx-sim"));
    parser.addHelpOption();
    const QCommandLineOption csvOpt(QStringLiteral("csv"), QStringLiteral("Write the table to FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Start-ups and downloads to time."),
                                     QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("Length of the polling window."),
                                        QStringLiteral("S"), QStringLiteral("30"));
    const QCommandLineOption latencyOpt(QStringLiteral("latency"), QStringLiteral("Simulator's answer delay."),
                                        QStringLiteral("MS"), QStringLiteral("2"));
    const QCommandLineOption toolOpt(QStringLiteral("tool"), QStringLiteral("The program to measure (another build)."),
                                     QStringLiteral("FILE"), QStringLiteral(QTX_TOOL_PATH));
    const QCommandLineOption callgrindOpt(QStringLiteral("callgrind"),
                                          QStringLiteral("Also count the polling's instructions under valgrind."));
    const QCommandLineOption onlyOpt(QStringLiteral("only"),
                                     QStringLiteral("Only these parts, separated by commas: start-up, polling, download, "
                                                    "features, recording, cli (and instructions with --callgrind)."),
                                     QStringLiteral("PARTS"));
    parser.addOptions({csvOpt, runsOpt, secondsOpt, latencyOpt, toolOpt, callgrindOpt, onlyOpt});
    parser.process(app);
    Options o;
    o.csv = parser.value(csvOpt);
    o.runs = qMax(1, parser.value(runsOpt).toInt());
    o.seconds = qMax(5, parser.value(secondsOpt).toInt());
    o.latency = qMax(0, parser.value(latencyOpt).toInt());
    o.tool = parser.value(toolOpt);
    o.callgrind = parser.isSet(callgrindOpt);
    if (parser.isSet(onlyOpt))
        o.only = parser.value(onlyOpt).split(QLatin1Char(','), Qt::SkipEmptyParts);

    Bench b(o);
    if (!b.prepare())
        return 1;
    if (o.wants("start-up"))
        b.startUps();
    if (o.wants("polling"))
        b.polling();
    if (o.wants("download"))
        b.downloads();
    if (o.wants("features"))
        b.features();
    if (o.wants("recording"))
        b.openingRecording();
    if (o.wants("cli")) {
        b.commandLine();
        b.severalControllers();
    }
    if (o.callgrind && o.wants("instructions"))
        b.instructions();
    b.report();
    return 0;
}

// qtx-flood-rss: the program's memory while a device keeps sending and the
// link is stopped with the port open (nobody reads the port), then whether a
// valid answer is still read once the link runs again. The real serial
// backend against qtx-sim on a pseudo-terminal, in this process.
//
//   qtx-flood-rss [--seconds S] [--rate BYTES_PER_SECOND] [--every S]
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>

#include "app/TForm1.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/SerialComPort.h"
#include "sim/ScratchProgramFolder.h"

namespace {

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

qint64 rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("Length of the noise."),
                                        QStringLiteral("S"), QStringLiteral("600"));
    const QCommandLineOption rateOpt(QStringLiteral("rate"), QStringLiteral("Bytes per second."),
                                     QStringLiteral("N"), QStringLiteral("1000000"));
    const QCommandLineOption everyOpt(QStringLiteral("every"), QStringLiteral("Seconds between samples."),
                                      QStringLiteral("S"), QStringLiteral("30"));
    parser.addOptions({secondsOpt, rateOpt, everyOpt});
    parser.process(app);
    const qint64 seconds = parser.value(secondsOpt).toLongLong();
    const qint64 rate = parser.value(rateOpt).toLongLong();
    const int every = qMax(1, parser.value(everyOpt).toInt());

    sim::ScratchProgramFolder folder(QStringLiteral("/tmp/qfXXXXXX"));
    QProcess sim;
    sim.setProgram(QStringLiteral(QTX_SIM_PATH));
    sim.setArguments({QStringLiteral("--flood-bytes"), QString::number(seconds * rate), QStringLiteral("--flood-rate"),
                      QString::number(rate)});
    sim.start();
    QByteArray out;
    if (!sim.waitForStarted(10000) ||
        !waitUntil([&] { return (out += sim.readAllStandardOutput()).contains('\n'); }, 10000) ||
        !folder.pointAt(QString::fromLocal8Bit(out.mid(5, out.indexOf('\n') - 5).trimmed())) ||
        !folder.writeComIni()) {
        std::fprintf(stderr, "qtx-sim did not start\n");
        return 1;
    }

    QtClock clock;
    SerialComPort port;
    RecordingMessageBoxes boxes;
    FormPlatform p;
    p.clock = &clock;
    p.port = &port;
    p.boxes = &boxes;
    p.execModal = [](QDialog*) { return 1; };
    p.programDirectory = folder.path();
    p.args = {QStringLiteral("-O")};
    TForm1 form(p);
    form.show();
    auto polling = [&] { return form.IsOnline() && form.Timer1.enabled() && form.PendingCommand == 'D'; };
    if (!waitUntil(polling, 20000)) {
        std::fprintf(stderr, "no polling at start\n");
        return 1;
    }
    form.StopLink();
    std::printf("RSS with the link stopped, port open: %lld KiB\n", rssKiB());
    ::kill(pid_t(sim.processId()), SIGUSR1);
    std::printf("%8s %12s %14s %14s\n", "seconds", "RSS KiB", "bytes dropped", "bytes waiting");
    QElapsedTimer t;
    t.start();
    qint64 lowest = -1, highest = -1;
    bool done = false;
    while (!done) {
        done = waitUntil([&] { return (out += sim.readAllStandardOutput()).contains("FLOODED"); }, every * 1000);
        const qint64 rss = rssKiB();
        lowest = lowest < 0 ? rss : qMin(lowest, rss);
        highest = qMax(highest, rss);
        std::printf("%8.0f %12lld %14lld %14d\n", double(t.elapsed()) / 1000, rss, port.discarded(), port.bytesAvailable());
        std::fflush(stdout);
    }
    std::printf("RSS through the noise: %lld to %lld KiB\n", lowest, highest);
    form.sBitBtn_UploadClick();
    const bool again = waitUntil([&] { return polling() && form.CommErrorCount == 0; }, 20000);
    std::printf("link running again: %s\n", again ? "polling, answers read" : "NO");
    sim.terminate();
    sim.waitForFinished(5000);
    return again ? 0 : 1;
}

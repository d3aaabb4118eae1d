// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-sim: the simulated dongle and controller on a pseudo-terminal. Prints
// "PORT <slave path>" and serves requests until it is terminated; then, if
// asked, saves the controller's settings as a map file. With --replay its
// live data are a recording's.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdio>

#include "link/Identification.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/ProgramVersion.h"
#include "platform/UnixSignals.h"
#include "settings/MapFile.h"
#include "sim/Device.h"
#include "sim/Pty.h"
#include "sim/SimHelp.h"

#include <csignal>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qtx-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(SimDescription());
    parser.addHelpOption();
    const QCommandLineOption versionOpt({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Show the program's version and quit."));
    parser.addOption(versionOpt);
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Seed of the simulation."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption logOpt(QStringLiteral("log"), QStringLiteral("Write every request to FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption latencyOpt(QStringLiteral("latency"), QStringLiteral("Answer delay in ms."),
                                        QStringLiteral("MS"));
    const QCommandLineOption slowOpt(QStringLiteral("slow"), QStringLiteral("Split answers and add stray bytes."));
    const QCommandLineOption silentOpt(QStringLiteral("silent-after"),
                                       QStringLiteral("Stop answering after N answers."), QStringLiteral("N"));
    const QCommandLineOption dongleOpt(QStringLiteral("dongle-id"), QStringLiteral("Dongle identification."),
                                       QStringLiteral("TEXT"));
    const QCommandLineOption controllerOpt(QStringLiteral("controller-id"),
                                           QStringLiteral("Controller identification."), QStringLiteral("TEXT"));
    const QCommandLineOption floodOpt(QStringLiteral("flood-bytes"),
                                      QStringLiteral("On SIGUSR1, send N bytes of line noise (0: without end)."),
                                      QStringLiteral("N"));
    const QCommandLineOption floodRateOpt(QStringLiteral("flood-rate"),
                                          QStringLiteral("Bytes per second of the noise (default 1000000)."),
                                          QStringLiteral("N"), QStringLiteral("1000000"));
    const QCommandLineOption silentControllerOpt(
        QStringLiteral("silent-controller"), QStringLiteral("The dongle answers, the controller never does."));
    const QCommandLineOption accessOpt(QStringLiteral("access-word"),
                                       QStringLiteral("The controller's access word (default 1)."), QStringLiteral("N"));
    const QCommandLineOption saveImageOpt(
        QStringLiteral("save-image"),
        QStringLiteral("On termination, save the controller's settings and identification as a map file."),
        QStringLiteral("FILE"));
    const QCommandLineOption misstoreOpt(
        QStringLiteral("misstore-word"),
        QStringLiteral("Acknowledge writes to settings word N (0-31) but store it with its lowest bit flipped."),
        QStringLiteral("N"));
    const QCommandLineOption faultOpt(
        QStringLiteral("fault"),
        QStringLiteral("Fault KIND on the next COUNT answers (default 1) from request N on (default: from the "
                       "start), requests counted from 1 as the log lists them; may be repeated. \"delay@12x3\": "
                       "the answers to requests 12 to 14 each 600 ms late, queued behind each other. "
                       "\"vanish@N\" (N required): the line hangs up at request N (\"VANISHED\" is printed). Kinds: %1.")
            .arg(sim::FaultNames().join(QStringLiteral(", "))),
        QStringLiteral("KIND[@N][xCOUNT]"));
    const QCommandLineOption replayOpt(
        QStringLiteral("replay"),
        QStringLiteral("Answer live-data requests with the values recorded in FILE (a recording of qtx-tool's F8 or "
                       "qtx-cli watch --csv), in their recorded rhythm from the first live-data request on, and "
                       "start over after the last row. The dongle identifies as \"%1\", which qtx-tool shows as "
                       "a replay. The settings and everything else are the simulator's own.")
            .arg(QLatin1String(kReplayDongleId)),
        QStringLiteral("FILE"));
    const QCommandLineOption onceOpt(
        QStringLiteral("once"),
        QStringLiteral("With --replay: play the recording once, then leave live-data requests unanswered."));
    parser.addOptions({seedOpt, logOpt, latencyOpt, slowOpt, silentOpt, dongleOpt, controllerOpt, floodOpt,
                       floodRateOpt, silentControllerOpt, accessOpt, saveImageOpt, misstoreOpt, faultOpt, replayOpt,
                       onceOpt});
    parser.process(app);
    if (parser.isSet(versionOpt)) {
        std::fputs(qPrintable(VersionText(QCoreApplication::applicationName())), stdout);
        return 0;
    }

    auto number = [&](const QCommandLineOption& o, qlonglong max) {
        bool ok = false;
        const qlonglong v = parser.value(o).toLongLong(&ok);
        if (!ok || v < 0 || v > max) {
            std::fprintf(stderr, "qtx-sim: bad value for --%s: %s\n", qPrintable(o.names().first()),
                         qPrintable(parser.value(o)));
            std::exit(2);
        }
        return v;
    };

    QtClock clock;
    sim::Device device(quint32(number(seedOpt, 0xFFFFFFFFll)));
    if (parser.isSet(onceOpt) && !parser.isSet(replayOpt)) {
        std::fprintf(stderr, "qtx-sim: --once needs --replay\n");
        return 2;
    }
    if (parser.isSet(replayOpt)) {
        QString error;
        device.replay = sim::Replay::load(parser.value(replayOpt), &error);
        if (!device.replay) {
            std::fprintf(stderr, "qtx-sim: cannot replay %s: %s\n", qPrintable(parser.value(replayOpt)),
                         qPrintable(error));
            return 3;
        }
        device.replay->once = parser.isSet(onceOpt);
        device.dongleId = kReplayDongleId;
    }
    if (parser.isSet(latencyOpt))
        device.latencyMs = int(number(latencyOpt, 60000));
    if (parser.isSet(slowOpt))
        device.setSlowLine(true, true, 0);
    if (parser.isSet(dongleOpt) && !device.replay)
        device.dongleId = parser.value(dongleOpt).toLatin1();
    if (parser.isSet(controllerOpt))
        device.controllerId = parser.value(controllerOpt).toLatin1();
    device.controllerSilent = parser.isSet(silentControllerOpt);
    if (parser.isSet(accessOpt))
        device.accessWord = quint16(number(accessOpt, 0xFFFF));
    if (parser.isSet(misstoreOpt))
        device.misstoredWord = int(number(misstoreOpt, 31));
    for (const QString& faultText : parser.values(faultOpt)) {
        static const QRegularExpression form(QStringLiteral("^([a-z-]+)(?:@([0-9]{1,9}))?(?:x([0-9]{1,9}))?$"));
        const QRegularExpressionMatch m = form.match(faultText);
        const std::optional<sim::Fault> fault = m.hasMatch() ? sim::FaultByName(m.captured(1)) : std::nullopt;
        const int request = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        const int count = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
        // The line can only vanish under a client that has opened it.
        const bool vanishAtOnce = fault == sim::Fault::Vanish && request == 0;
        if (!fault || (!m.captured(2).isEmpty() && request < 1) || count < 1 || vanishAtOnce) {
            std::fprintf(stderr, "qtx-sim: bad value for --fault: %s\n", qPrintable(faultText));
            return 2;
        }
        device.at(request, *fault, count);
    }

    sim::PtyServer server(clock, device);
    server.onHangUp = [] {
        std::printf("VANISHED\n");
        std::fflush(stdout);
    };
    if (parser.isSet(silentOpt))
        server.setSilentAfter(int(number(silentOpt, 1 << 30)));
    if (parser.isSet(logOpt) && !server.setLogFile(parser.value(logOpt))) {
        std::fprintf(stderr, "qtx-sim: cannot write %s: %s\n", qPrintable(parser.value(logOpt)),
                     qPrintable(server.errorString()));
        return 1;
    }
    if (!server.start()) {
        std::fprintf(stderr, "qtx-sim: %s\n", qPrintable(server.errorString()));
        return 1;
    }

    // SIGTERM and SIGINT end the event loop, so everything is closed in
    // order; SIGUSR1 starts the line noise.
    UnixSignals unixSignals({SIGTERM, SIGINT, SIGUSR1});
    if (!unixSignals.isValid()) {
        std::perror("qtx-sim: socketpair");
        return 1;
    }
    const qint64 floodBytes = parser.isSet(floodOpt) ? number(floodOpt, 1ll << 40) : -1;
    const int floodRate = int(number(floodRateOpt, 100000000));
    QObject::connect(&unixSignals, &UnixSignals::received, &app, [&](int signalNumber) {
        if (signalNumber != SIGUSR1) {
            QCoreApplication::quit();
            return;
        }
        if (floodBytes >= 0) {
            server.startFlood(floodBytes, floodRate, [](qint64 sent) {
                std::printf("FLOODED %lld\n", static_cast<long long>(sent));
                std::fflush(stdout);
            });
        }
    });

    std::printf("PORT %s\n", qPrintable(server.slavePath()));
    std::fflush(stdout);
    int rc = app.exec();
    if (parser.isSet(saveImageOpt)) {
        std::array<int, 32> words{};
        std::copy(device.words.begin(), device.words.end(), words.begin());
        QString error;
        if (!WriteFileAtomically(parser.value(saveImageOpt), BuildMapFile(device.controllerId, words), &error)) {
            std::fprintf(stderr, "qtx-sim: cannot write %s: %s\n", qPrintable(parser.value(saveImageOpt)),
                         qPrintable(error));
            rc = 1;
        }
    }
    return rc;
}

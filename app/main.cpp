// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-tool: configure and watch the Q-TX fuel pump controller through its USB
// CAN dongle.
#include <QApplication>
#include <QFileDialog>
#include <QDialog>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/DbcSignalDialog.h"
#include "app/MapFileDialog.h"
#include "app/ProgramInfo.h"
#include "app/Screenshots.h"
#include "app/TForm1.h"
#include "app/views/RecordingView.h"
#include "platform/Clock.h"
#include "platform/DesktopOpen.h"
#include "platform/DiagnosticsLog.h"
#include "widgets/QtMessageBoxes.h"
#include "platform/SerialComPort.h"
#include "platform/SerialPorts.h"
#include "sim/SimComPort.h"
#include "widgets/Skin.h"
#include "platform/StandardOutput.h"
#include "platform/UserFiles.h"
#include "sim/Device.h"

namespace {
Q_LOGGING_CATEGORY(lcProgram, "qtx.app")

// qtx-cli's code for a file that cannot be written.
constexpr int kWriteErrorExitCode = 8;

// What support needs first: which program, where, on what.
void logStart(const QStringList& arguments)
{
    qCInfo(lcProgram).noquote() << kProgramName << kVersionLabel << "started on"
                                << QSysInfo::prettyProductName() << "with Qt" << qVersion()
                                << "arguments:" << arguments.mid(1).join(QLatin1Char(' '));
    const UserFiles files = UserFiles::ForProgramIn(QApplication::applicationDirPath());
    qCInfo(lcProgram).noquote() << "settings are kept in"
                                << (files.settingsBesideProgram() ? files.programFolder() : files.configFolder());
    for (const QScreen* s : QGuiApplication::screens())
        qCDebug(lcProgram).noquote() << "screen" << s->name() << s->geometry() << "logical DPI"
                                     << s->logicalDotsPerInch() << "device pixel ratio" << s->devicePixelRatio();
}
} // namespace

int main(int argc, char* argv[])
{
    // --help and --version need no display: they are answered before the
    // window system is started.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (const QString answer = ParseToolCommandLine(rawArguments).answer; !answer.isEmpty()) {
        // Lost, the answer is no success: as qtx-cli, the file code.
        StandardOutput out;
        if (out.write(answer))
            return 0;
        std::fprintf(stderr, "%s: write error on standard output: %s\n", qPrintable(kProgramName),
                     qPrintable(out.error()));
        return kWriteErrorExitCode;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(kProgramName);
    ApplySkin(app);
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(kDesktopId);

    // Qt's own switches (-platform, -style …) are gone from arguments() now.
    const ToolCommandLine cmd = ParseToolCommandLine(QApplication::arguments());
    for (const QString& problem : cmd.problems)
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    // From here on every message also goes to the user's log.
    const DiagnosticsLog log(kProgramName, cmd.debug);
    logStart(QApplication::arguments());
    if (cmd.simulate)
        qCInfo(lcProgram) << "simulated controller: com.ini is not written and no backups are kept";

    QtClock clock;
    sim::Device device;
    SimComPort simPort(clock, device);
    SerialComPort serialPort;
    QtMessageBoxes boxes;

    FormPlatform platform;
    platform.clock = &clock;
    platform.port = cmd.simulate ? static_cast<ComPort*>(&simPort) : static_cast<ComPort*>(&serialPort);
    platform.boxes = &boxes;
    platform.execModal = [](QDialog* d) { return d->exec(); };
    platform.simulated = cmd.simulate;
    if (cmd.simulate) {
        // The simulated dongle answers on any name; offer one.
        platform.serialPorts = [] { return QStringList{QStringLiteral("COM1")}; };
    } else {
        platform.serialPorts = SerialPortCandidates;
    }
    platform.serialPortDetails = SerialPortDetails;
    platform.programDirectory = QApplication::applicationDirPath() + QLatin1Char('/');
    platform.shippedFiles
        = ShippedFiles::ForExecutableIn(QApplication::applicationDirPath(), QStringLiteral(QTX_SHARE_FROM_BIN));
    platform.args = cmd.windowArgs;
    platform.mapFile = cmd.mapFile;

    TForm1* form = nullptr;
    platform.openDocument = [&form](const QString& path, const OpenFailed& failed) {
        OpenWithDesktop(path, form, failed);
    };
    platform.chooseFile = [&form](bool save, const QString& folder, const QString& defaultName) {
        return ChooseMapFile(form, save, folder, defaultName);
    };
    platform.chooseDbcFile = [&form](bool save, const QString& folder, const QString& defaultName) {
        return ChooseDbcFile(form, save, folder, defaultName);
    };
    platform.chooseRecording = [&form](const QString& folder) {
        return QFileDialog::getOpenFileName(form ? form->recordingView().plotWindow() : nullptr,
                                            QStringLiteral("Open recording"),
                                            folder, QStringLiteral("Recordings (*.csv);;All files (*)"), nullptr,
                                            QFileDialog::DontUseNativeDialog);
    };
    TForm1 window(platform);
    form = &window;
    boxes.setParent(&window);

    // Timed before the window is shown: a box at start runs its own event
    // loop inside show(), and the pictures are taken all the same.
    bool finished = false;
    int exitCode = 0;
    auto finish = [&window, &finished, &exitCode](int code) {
        std::fflush(stdout);
        finished = true;
        exitCode = code;
        window.close();
        QApplication::exit(code);
    };
    if (!cmd.screenshots.isEmpty()) {
        // Every window and view, once the start-up upload has ended.
        QTimer::singleShot(cmd.screenshotAfterMs, &window, [&window, &cmd, finish] {
            for (const QString& path : SaveScreenshots(window, cmd.screenshots))
                std::printf("%s\n", qPrintable(path));
            finish(0);
        });
    }
    if (!cmd.screenshot.isEmpty()) {
        QTimer::singleShot(cmd.screenshotAfterMs, &window, [&window, &cmd, finish] {
            const bool saved = window.grab().save(cmd.screenshot);
            if (saved)
                std::printf("screenshot: %s\n", qPrintable(cmd.screenshot));
            else
                std::fprintf(stderr, "could not write %s\n", qPrintable(cmd.screenshot));
            finish(saved ? 0 : 1);
        });
    }
    window.show();
    // The pictures may have been taken while show() was still running.
    const int code = finished ? exitCode : app.exec();
    qCInfo(lcProgram) << "ended with exit code" << code;
    return code;
}

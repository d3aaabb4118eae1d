// qtx-tool: configure and watch the Q-TX fuel pump controller through its USB
// CAN dongle.
#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QDialog>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "app/MapFileDialog.h"
#include "app/Screenshots.h"
#include "app/TForm1.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/SerialComPort.h"
#include "platform/SerialPorts.h"
#include "platform/SimComPort.h"
#include "platform/Skin.h"
#include "sim/Device.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qtx-tool"));
    ApplySkin(app);

    // Our own switches come out of the argument list before the window
    // looks at its first three parameters.
    QStringList args = app.arguments().mid(1);
    const bool simulate = args.removeAll(QStringLiteral("--simulate")) > 0;
    QString screenshot;
    int screenshotAfterMs = 3000;
    QString screenshots;
    for (int i = 0; i < args.size();) {
        if (args[i] == QStringLiteral("--screenshot") && i + 1 < args.size()) {
            screenshot = args[i + 1];
            args.remove(i, 2);
        } else if (args[i] == QStringLiteral("--screenshot-after") && i + 1 < args.size()) {
            screenshotAfterMs = args[i + 1].toInt();
            args.remove(i, 2);
        } else if (args[i] == QStringLiteral("--screenshots") && i + 1 < args.size()) {
            screenshots = args[i + 1];
            args.remove(i, 2);
        } else if (args[i] == QStringLiteral("--help")) {
            std::printf("usage: qtx-tool [--simulate] [-O] [-C] [-T] [-1 .. -9] [--screenshot FILE.png "
                        "[--screenshot-after MS]] [--screenshots FOLDER]\n");
            return 0;
        } else {
            ++i;
        }
    }

    QtClock clock;
    sim::Device device;
    SimComPort simPort(clock, device);
    SerialComPort serialPort;
    QtMessageBoxes boxes;

    FormPlatform platform;
    platform.clock = &clock;
    platform.port = simulate ? static_cast<ComPort*>(&simPort) : static_cast<ComPort*>(&serialPort);
    platform.boxes = &boxes;
    platform.execModal = [](QDialog* d) { return d->exec(); };
    platform.openDocument = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    if (simulate) {
        // The simulated dongle answers on any name; offer one.
        platform.serialPorts = [] { return QStringList{QStringLiteral("COM1")}; };
    } else {
        platform.serialPorts = SerialPortCandidates;
    }
    platform.serialPortDetails = SerialPortDetails;
    platform.programDirectory = QApplication::applicationDirPath() + QLatin1Char('/');
    platform.args = args;

    TForm1* form = nullptr;
    platform.chooseFile = [&form](bool save, const QString& folder, const QString& defaultName) {
        return ChooseMapFile(form, save, folder, defaultName);
    };
    TForm1 window(platform);
    form = &window;
    boxes.setParent(&window);
    window.show();

    if (!screenshots.isEmpty()) {
        // Every window and view, once the start-up upload has ended.
        QTimer::singleShot(screenshotAfterMs, &window, [&window, screenshots] {
            for (const QString& path : SaveScreenshots(window, screenshots))
                std::printf("%s\n", qPrintable(path));
            std::fflush(stdout);
            window.close();
            QApplication::quit();
        });
    }
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(screenshotAfterMs, &window, [&window, screenshot] {
            if (window.grab().save(screenshot))
                std::printf("screenshot: %s\n", qPrintable(screenshot));
            else
                std::fprintf(stderr, "could not write %s\n", qPrintable(screenshot));
            std::fflush(stdout);
            window.close();
            QApplication::quit();
        });
    }
    return app.exec();
}

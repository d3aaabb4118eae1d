// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QStandardPaths>

#include "app/ProgramInfo.h"
#include "platform/DiagnosticsLog.h"
#include "platform/HelpText.h"
#include "settings/BackupStore.h"
#include "platform/UserFiles.h"

namespace {

QString seeHelp() { return QStringLiteral(" (see %1 --help)").arg(kProgramName); }

// Where the program keeps what it writes, as this user's folders are now.
QString FilesEnvironmentExamples()
{
    const QString config = FolderForDisplay(UserFiles::DefaultConfigFolder());
    return HelpSection(
               QStringLiteral("Files"),
               {{QStringLiteral("com.ini, sc.ini, qtx-tool.ini"),
                 QStringLiteral("The chosen port, the display scale and the options: beside the program where "
                                "its folder can be written, else in %1.")
                     .arg(config)},
                {FolderForDisplay(DiagnosticsLogFolder()) + kProgramName + QStringLiteral(".log"),
                 QStringLiteral("The log for support, with .1 and .2 (1 MiB each); --debug adds the bytes on "
                                "the line.")},
                {FolderForDisplay(BackupStore::DefaultFolder()) + QLatin1Char('/'),
                 QStringLiteral("What is read from a controller, kept as map files named "
                                "SERIAL_yyyy-MM-dd_HH-mm-ss.Qtx, the latest 50 per controller.")},
                {FolderForDisplay(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                     + QLatin1Char('/'),
                 QStringLiteral("Recordings of the live values (F8), SERIAL_yyyy-MM-dd_HH-mm-ss.csv.")},
                {QStringLiteral("share/qtx-tool/"),
                 QStringLiteral("The CAN presets (Can_preset_QTX.mmu), Language.ini and the quick-start guides: "
                                "beside the program, else in this folder of the installation "
                                "(/usr/share/qtx-tool/).")}})
           + QLatin1Char('\n')
           + HelpSection(
               QStringLiteral("Environment"),
               {{QStringLiteral("XDG_CONFIG_HOME"),
                 QStringLiteral("The settings' folder when not beside the program (~/.config).")},
                {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("The backups' folder (~/.local/share).")},
                {QStringLiteral("XDG_STATE_HOME"), QStringLiteral("The log's folder (~/.local/state).")},
                {QStringLiteral("QT_LOGGING_RULES"),
                 QStringLiteral("\"qtx.*.debug=true\" logs every request and answer in hex, as --debug does.")},
                {QStringLiteral("QT_QPA_PLATFORM"),
                 QStringLiteral("\"offscreen\" runs the window without a display (for --screenshot).")}})
           + QLatin1Char('\n')
           + HelpSection(QStringLiteral("Examples"),
                         {{QStringLiteral("qtx-tool --simulate"),
                           QStringLiteral("Try the program on the built-in simulated controller.")},
                          {QStringLiteral("qtx-tool ~/maps/truck.Qtx"),
                           QStringLiteral("Open a map file and offer to download it.")},
                          {QStringLiteral("qtx-tool -O -C"),
                           QStringLiteral("Start without the splash window and without connecting.")},
                          {QStringLiteral("qtx-tool --simulate -O --screenshot main.png"),
                           QStringLiteral("Save a picture of the main window and quit.")}});
}

// The option among `options` that `arg` names as the parser reads it
// ("--name", "-name", "--name=value"), or null.
const QCommandLineOption* named(const QList<QCommandLineOption>& options, const QString& arg)
{
    if (arg.size() < 2 || !arg.startsWith(QLatin1Char('-')))
        return nullptr;
    const QString name = arg.mid(arg.startsWith(QStringLiteral("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
    for (const QCommandLineOption& o : options) {
        if (o.names().contains(name))
            return &o;
    }
    return nullptr;
}

} // namespace

ToolCommandLine ParseToolCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // "-O" is the window's switch O, not the letters of a group.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Configure and watch the Q-TX fuel pump controller through its USB CAN dongle.\n\n"
                       "A map file (FILE.Qtx) is opened as F2 opens one, and the download offered.\n"
                       "Of the parameters left once the -- switches and the file are taken out, only\n"
                       "the first three are looked at, and for -1 .. -9 only the first two."));

    // The program's own switches.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                  QStringLiteral("Show this help and quit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the program's version and quit."));
    const QCommandLineOption simulate(
        QStringLiteral("simulate"),
        QStringLiteral("Talk to the built-in simulated dongle and controller instead of a serial port; a port "
                       "chosen is not saved in com.ini and no backups are kept."));
    const QCommandLineOption debug(
        QStringLiteral("debug"),
        QStringLiteral("Log debug messages too, such as the bytes of every request and answer."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a picture of the main window to <file> and quit."),
                                        QStringLiteral("file"));
    const QCommandLineOption screenshotAfter(
        QStringLiteral("screenshot-after"),
        QStringLiteral("Take the pictures <ms> milliseconds after the start (default 3000)."), QStringLiteral("ms"));
    const QCommandLineOption screenshots(
        QStringLiteral("screenshots"),
        QStringLiteral("Save a picture of every window and view into <folder> and quit."), QStringLiteral("folder"));
    const QList<QCommandLineOption> own = {help, version, simulate, debug, screenshot, screenshotAfter, screenshots};

    // The window's switches, as exactly as it compares them, and how many of
    // its first parameters it looks for each in.
    QCommandLineOption ports2to9({"2", "3", "4", "5", "6", "7", "8", "9"}, QString());
    ports2to9.setFlags(QCommandLineOption::HiddenFromHelp);
    const struct {
        QCommandLineOption option;
        int reach;
    } windowSwitches[] = {
        {QCommandLineOption(QStringLiteral("O"),
                            QStringLiteral("Do not show the splash window at start (capital O only).")),
         3},
        {QCommandLineOption({QStringLiteral("C"), QStringLiteral("c")},
                            QStringLiteral("Do not connect when the window opens.")),
         3},
        {QCommandLineOption({QStringLiteral("T"), QStringLiteral("t")},
                            QStringLiteral("Test mode: present version code AAB and show the \"mmu\" button of "
                                           "the preset grid.")),
         3},
        {QCommandLineOption(QStringLiteral("1"), QStringLiteral(
                                "Use the Windows port name COM1 when com.ini cannot be read; -2 .. -9 pick "
                                "COM2 .. COM9. On Linux choose the port with the port button instead.")),
         2},
        {ports2to9, 2},
    };

    parser.addOptions({help, version, simulate, debug});
    for (const auto& w : windowSwitches)
        parser.addOption(w.option);
    parser.addOptions({screenshot, screenshotAfter, screenshots});
    // Unknown switches are judged below, by what the window will make of them.
    parser.parse(arguments);

    ToolCommandLine out;
    if (parser.isSet(help)) {
        // The usage line names the program, not the path it was started by.
        out.answer = QStringLiteral("Usage: %1 [switches] [FILE.Qtx]\n").arg(kProgramName)
                     + parser.helpText().section(QLatin1Char('\n'), 1) + QLatin1Char('\n') + FilesEnvironmentExamples();
        return out;
    }
    if (parser.isSet(version)) {
        out.answer = VersionText(kProgramName);
        return out;
    }
    out.simulate = parser.isSet(simulate);
    out.debug = parser.isSet(debug);
    out.screenshot = parser.value(screenshot);
    out.screenshots = parser.value(screenshots);
    if (parser.isSet(screenshotAfter)) {
        bool ok = false;
        const int ms = parser.value(screenshotAfter).toInt(&ok);
        if (ok && ms >= 0)
            out.screenshotAfterMs = ms;
        else
            out.problems << QStringLiteral("%1: --screenshot-after takes milliseconds, not '%2'%3")
                                .arg(kProgramName, parser.value(screenshotAfter), seeHelp());
    }

    // What is left, in order, is the window's; after "--" everything is.
    bool ownEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (!ownEnded && arg == QStringLiteral("--")) {
            ownEnded = true;
            continue;
        }
        const QCommandLineOption* o = ownEnded ? nullptr : named(own, arg);
        if (!o && !arg.startsWith(QLatin1Char('-'))) {
            // The desktop opens a map file this way (the entry's %f).
            if (out.mapFile.isEmpty())
                out.mapFile = arg;
            else
                out.problems << QStringLiteral("%1: only one map file is opened, not '%2'%3")
                                    .arg(kProgramName, arg, seeHelp());
        } else if (!o) {
            out.windowArgs << arg;
        } else if (!o->valueName().isEmpty() && !arg.contains(QLatin1Char('='))) {
            if (i + 1 == arguments.size())
                out.problems << QStringLiteral("%1: %2 needs a value%3").arg(kProgramName, arg, seeHelp());
            ++i;
        }
    }

    // Name each parameter the window will not act on.
    for (int i = 0; i < out.windowArgs.size(); ++i) {
        const QString& arg = out.windowArgs[i];
        int reach = 0;
        for (const auto& w : windowSwitches) {
            if (arg.size() >= 2 && arg[0] == QLatin1Char('-') && w.option.names().contains(arg.mid(1)))
                reach = w.reach;
        }
        if (reach == 0)
            out.problems << QStringLiteral("%1: unknown %2 '%3'%4")
                                .arg(kProgramName,
                                     arg.startsWith(QLatin1Char('-')) ? QStringLiteral("switch")
                                                                      : QStringLiteral("parameter"),
                                     arg, seeHelp());
        else if (i >= reach)
            out.problems << QStringLiteral("%1: %2 has no effect as parameter %3: only the first %4 count%5")
                                .arg(kProgramName, arg, QString::number(i + 1),
                                     reach == 3 ? QStringLiteral("three") : QStringLiteral("two"), seeHelp());
    }
    return out;
}

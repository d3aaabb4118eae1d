// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// qtx-tool's command line. The program's own switches (--simulate, --debug,
// the screenshot switches, --help, --version) are taken out; what is left
// goes to the window in the order given, where only the first three
// parameters count (-O, -C, -T; -1 .. -9 in the first two), but for one
// parameter that is no switch: the map file to open. Nothing stops the window
// from opening: a switch nobody looks at is named on standard error instead.
#include <QString>
#include <QStringList>

struct ToolCommandLine {
    // For --help or --version: the text to print, after which the program ends.
    QString answer;
    bool simulate = false;
    bool debug = false; // --debug: the log holds the bytes on the line too
    QString screenshot;  // --screenshot FILE
    QString screenshots; // --screenshots FOLDER
    int screenshotAfterMs = 3000;
    QStringList windowArgs;
    // A parameter that is no switch: the map file to open as F2 opens one.
    QString mapFile;
    // One line each for standard error.
    QStringList problems;
};

// `arguments` as QCoreApplication::arguments() gives them: the program first.
ToolCommandLine ParseToolCommandLine(const QStringList& arguments);

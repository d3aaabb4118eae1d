// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plot window is built into a library of its own, with Qt Charts, and
// loaded the first time a plot window opens: until then the program has
// neither Qt Charts nor its OpenGL libraries in memory, and does not spend
// its start-up binding them.
#include <QString>
#include <QStringList>
#include <functional>

#include "live/LiveLog.h"

class Clock;
class MessageBoxes;
class QDateTime;
class QWidget;

struct PlotPlatform {
    Clock* clock = nullptr;
    MessageBoxes* boxes = nullptr;
    // Asks for a recording to open, starting in `folder`; empty when cancelled.
    std::function<QString(const QString& folder)> chooseRecording;
    QString recordingsFolder;
};

// What a front end does with a plot window, through the loaded library.
class LivePlotWindow {
public:
    virtual ~LivePlotWindow() = default;
    // The window itself, to show, place and close.
    virtual QWidget* widget() = 0;
    // One accepted live-data answer.
    virtual void append(const QDateTime& time, const LiveValues& values) = 0;
    // Shows a recording instead of live values; false after a message when
    // the file cannot be read.
    virtual bool openRecording(const QString& path) = 0;
};

// Where the library is looked for, for a program in `executableFolder`:
// beside it (a build, a portable copy), then the installed library folder.
QStringList PlotLibraryFolders(const QString& executableFolder);

// A new plot window, owned by `parent` (or by the caller without one). The
// first call loads the library; nullptr, with the reason in `error`, when it
// cannot be loaded.
LivePlotWindow* NewPlotWindow(const QStringList& folders, const PlotPlatform& platform, QWidget* parent,
                              QString* error = nullptr);

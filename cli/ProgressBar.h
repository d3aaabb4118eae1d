// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A progress bar on standard error while it is a terminal, redrawn in place;
// nothing at all when it is not (a log or a pipe), so that what a script
// reads there is only the messages.
#include <QString>

#include <functional>

// "Up_loading [#######.............]  35%": the label, `width` cells and the
// percentage of `done` in `total` (clamped to 0..100).
QString ProgressLine(const QString& label, int done, int total, int width);

class ProgressBar {
public:
    ProgressBar(std::function<void(const QString&)> write, bool terminal);

    // Draws the bar when what it shows has changed.
    void show(const QString& label, int done, int total);
    // Ends the bar's line, so that what comes next starts on a line of its own.
    void finish();

    static constexpr int kWidth = 30;

private:
    std::function<void(const QString&)> write_;
    bool terminal_;
    QString shown_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgressBar.h"

#include <algorithm>

QString ProgressLine(const QString& label, int done, int total, int width)
{
    const int percent = total > 0 ? std::clamp(int(qint64(done) * 100 / total), 0, 100) : 0;
    const int filled = percent * width / 100;
    return QStringLiteral("%1 [%2%3] %4%")
        .arg(label, QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('.')))
        .arg(percent, 3);
}

ProgressBar::ProgressBar(std::function<void(const QString&)> write, bool terminal)
    : write_(std::move(write)), terminal_(terminal)
{
}

void ProgressBar::show(const QString& label, int done, int total)
{
    if (!terminal_)
        return;
    const QString line = ProgressLine(label, done, total, kWidth);
    if (line == shown_)
        return;
    // Back to the start of the line; a shorter line clears what the longer one left.
    const int longer = int(shown_.size() - line.size());
    write_(QLatin1Char('\r') + line + QString(qMax(0, longer), QLatin1Char(' ')));
    shown_ = line;
}

void ProgressBar::finish()
{
    if (shown_.isEmpty())
        return;
    write_(QStringLiteral("\n"));
    shown_.clear();
}

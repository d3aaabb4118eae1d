// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HelpText.h"

#include <QStringList>

namespace {
constexpr int kWidth = 79;
constexpr int kIndent = 2;
// A longer term has its text on the lines below it.
constexpr int kLongestTermInLine = 30;

// Greedy wrap: a new line starts when the next word and its space would pass width. Runs of spaces
// are dropped. A word longer than width stays whole on a line of its own. Empty or all-space text
// gives no lines.
QStringList Wrapped(const QString& text, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}
} // namespace

QString HelpSection(const QString& heading, const QList<HelpItem>& items)
{
    // Only terms that fit in kLongestTermInLine set the text column, so one long term does not
    // push every item's text to the right.
    int termWidth = 0;
    for (const HelpItem& i : items) {
        if (i.term.size() <= kLongestTermInLine)
            termWidth = qMax(termWidth, int(i.term.size()));
    }
    // For example, a longest short term of 14 gives column 2+14+2=18, and texts wrap at 79-18=61
    // characters.
    const int column = kIndent + termWidth + 2;
    const QString indent(column, QLatin1Char(' '));
    QString out = heading + QStringLiteral(":\n");
    for (const HelpItem& i : items) {
        QString first = QString(kIndent, QLatin1Char(' ')) + i.term;
        const QStringList lines = Wrapped(i.text, kWidth - column);
        // An item with no text also takes this path and prints its term alone.
        if (i.term.size() > kLongestTermInLine || lines.isEmpty()) {
            out += first + QLatin1Char('\n');
            for (const QString& l : lines)
                out += indent + l + QLatin1Char('\n');
            continue;
        }
        // leftJustified only pads here, since a short term plus indent is at most column-2
        // characters.
        out += first.leftJustified(column) + lines.first() + QLatin1Char('\n');
        for (int n = 1; n < lines.size(); ++n)
            out += indent + lines[n] + QLatin1Char('\n');
    }
    return out;
}

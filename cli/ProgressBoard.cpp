// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgressBoard.h"

namespace {
// Up and down by lines that exist already: neither scrolls the terminal.
QString Up(int lines) { return QStringLiteral("\x1b[%1A").arg(lines); }
QString Down(int lines) { return QStringLiteral("\x1b[%1B").arg(lines); }
const QString kClearLine = QStringLiteral("\x1b[K");
const QString kClearBelow = QStringLiteral("\x1b[J");
} // namespace

QString PrefixLines(const QString& prefix, const QString& text)
{
    const bool ended = text.endsWith(QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (ended)
        lines.removeLast();
    for (QString& l : lines)
        l.prepend(prefix);
    return lines.join(QLatin1Char('\n')) + (ended ? QStringLiteral("\n") : QString());
}

ProgressBoard::ProgressBoard(std::function<void(const QString&)> write, const QStringList& ports, int columns)
    : write_(std::move(write)), ports_(ports), columns_(qMax(20, columns))
{
    for (const QString& p : ports_) {
        nameWidth_ = qMax(nameWidth_, int(p.size()));
        texts_ << QStringLiteral("connecting");
    }
}

QString ProgressBoard::line(int port) const
{
    return (ports_[port].leftJustified(nameWidth_) + QStringLiteral("  ") + texts_[port]).left(columns_ - 1);
}

void ProgressBoard::drawAll()
{
    QString all;
    for (int i = 0; i < ports_.size(); ++i)
        all += line(i) + kClearLine + QLatin1Char('\n');
    write_(all);
    drawn_ = true;
}

void ProgressBoard::show(int port, const QString& text)
{
    if (port < 0 || port >= ports_.size() || texts_[port] == text)
        return;
    texts_[port] = text;
    if (!drawn_) {
        drawAll();
        return;
    }
    // The cursor rests at the start of the line below the board.
    const int up = int(ports_.size()) - port;
    write_(Up(up) + QLatin1Char('\r') + line(port) + kClearLine + QLatin1Char('\r') + Down(up));
}

void ProgressBoard::message(int port, const QString& text)
{
    if (port < 0 || port >= ports_.size())
        return;
    QString lines = PrefixLines(ports_[port] + QStringLiteral(": "), text);
    if (!lines.endsWith(QLatin1Char('\n')))
        lines += QLatin1Char('\n');
    // In the board's place, then the board below it again.
    write_((drawn_ ? Up(int(ports_.size())) + QLatin1Char('\r') + kClearBelow : QString()) + lines);
    drawAll();
}

void ProgressBoard::around(const std::function<void()>& print)
{
    if (drawn_)
        write_(Up(int(ports_.size())) + QLatin1Char('\r') + kClearBelow);
    print();
    drawAll();
}

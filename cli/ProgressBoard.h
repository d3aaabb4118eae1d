// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Several ports at once on a terminal: one line per port at the foot of
// standard error, each redrawn in place, with the messages of any port
// printed above them, each line headed by its port.
#include <QString>
#include <QStringList>

#include <functional>

// Every line of `text` headed by `prefix`; the text's last line break kept.
QString PrefixLines(const QString& prefix, const QString& text);

class ProgressBoard {
public:
    // `columns`: the terminal's width; a line is cut to fit, as a line that
    // wrapped would put the cursor out of step with the board.
    ProgressBoard(std::function<void(const QString&)> write, const QStringList& ports, int columns);

    // The port's line now reads `text`.
    void show(int port, const QString& text);
    // Lines above the board, each headed by the port.
    void message(int port, const QString& text);
    // `print` writes elsewhere (standard output) on what may be the same
    // terminal: the board steps aside for it and is drawn again below.
    void around(const std::function<void()>& print);

private:
    QString line(int port) const;
    void drawAll();

    std::function<void(const QString&)> write_;
    QStringList ports_;
    QStringList texts_;
    int nameWidth_ = 0;
    int columns_;
    bool drawn_ = false;
};

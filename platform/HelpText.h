// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sections of --help after Qt's options (commands, exit codes, files,
// environment, examples), set as Qt sets its options. The manual pages are
// made from this same text at build time, so --help and the pages cannot
// differ: a heading is a line that ends in ':', an item is indented by two
// spaces with its text in a column or, after a long term, on the lines below.
#include <QList>
#include <QString>

struct HelpItem {
    QString term; // "read FILE.Qtx", "XDG_STATE_HOME", "0"
    QString text;
};

// "Heading:\n" and one item a line, the texts wrapped at 79 characters.
QString HelpSection(const QString& heading, const QList<HelpItem>& items);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A manual page in roff, made from a program's --help and --version text:
// the usage line becomes the synopsis, the text up to the first heading the
// description (its first sentence the name line), each "Heading:" a section
// and each item (two spaces in, its text beside it or below) a tagged
// paragraph.
#include <QDate>
#include <QString>
#include <QStringList>

// `seeAlso`: the other pages, as "qtx-cli(1)".
QString HelpToMan(const QString& help, const QString& version, const QDate& date, const QStringList& seeAlso);

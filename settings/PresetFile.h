// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CAN preset file: delimited text, one preset per line after a title line.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/ShippedFiles.h" // kPresetFileName, the file shipped with the program
#include "platform/WholeNumber.h"  // the number cells

// The delimiter of the file, judged from its first two lines: among , ; # tab
// | @ * - + & the one that occurs equally often in both and most often; the
// earlier in that order on a tie; a comma when none qualifies.
char DetectDelimiter(const QString& line1, const QString& line2);
// Splits one line; a field may be quoted ("" inside quotes is one quote).
QStringList SplitDelimitedLine(const QString& line, char delimiter);
// The whole file as rows of cells.
QList<QStringList> ParsePresetFile(const QByteArray& bytes);

// The preset index is one byte, so no useful file has more than 256 presets
// of a few hundred bytes each; anything past 1 MiB is not a preset file.
constexpr qint64 kPresetFileLimit = 1024 * 1024;
// The preset list's items, as the window fills it: the second cell of each
// line after the title line, by the preset index.
QStringList PresetNames(const QList<QStringList>& rows);

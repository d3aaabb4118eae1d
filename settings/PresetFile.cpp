// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PresetFile.h"

#include <QString>

namespace {
constexpr char kCandidates[] = {',', ';', '#', '\t', '|', '@', '*', '-', '+', '&'};
}

char DetectDelimiter(const QString& line1, const QString& line2)
{
    char best = ',';
    int bestCount = 0;
    for (char c : kCandidates) {
        const int n1 = int(line1.count(QLatin1Char(c)));
        const int n2 = int(line2.count(QLatin1Char(c)));
        if (n1 == n2 && n1 > bestCount) {
            best = c;
            bestCount = n1;
        }
    }
    return best;
}

QStringList SplitDelimitedLine(const QString& line, char delimiter)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(delimiter)) {
            fields << field;
            field.clear();
        } else {
            field += ch;
        }
    }
    fields << field;
    return fields;
}

QList<QStringList> ParsePresetFile(const QByteArray& bytes)
{
    QString text = QString::fromLatin1(bytes);
    // CR LF, LF and CR alone all end a line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const char d = DetectDelimiter(lines.value(0), lines.value(1));
    QList<QStringList> rows;
    for (const QString& line : lines)
        rows << SplitDelimitedLine(line, d);
    return rows;
}

QStringList PresetNames(const QList<QStringList>& rows)
{
    QStringList names;
    for (qsizetype r = 1; r < rows.size(); ++r)
        names << rows[r].value(1);
    return names;
}

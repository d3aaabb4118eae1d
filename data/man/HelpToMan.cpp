// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpToMan.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// Text as roff shows it literally.
QString Escaped(QString text)
{
    // Backslashes are doubled first, so the escapes added below are not escaped again. Hyphens
    // become \- so that options print as plain minus signs.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

// Headings other than "Exit codes" are only upper-cased, so "Options" becomes OPTIONS and matches
// the ordering list below.
QString SectionName(const QString& heading)
{
    if (heading == QLatin1String("Exit codes"))
        return QStringLiteral("EXIT STATUS");
    return heading.toUpper();
}

} // namespace

QString HelpToMan(const QString& help, const QString& version, const QDate& date, const QStringList& seeAlso)
{
    static const QRegularExpression usage(QStringLiteral("^Usage: (\\S+)\\s*(.*)$"));
    static const QRegularExpression heading(QStringLiteral("^(\\S[^:]*):$"));
    // The lazy tag stops at the first run of two or more spaces; whatever follows is the item's
    // text on the same line.
    static const QRegularExpression item(QStringLiteral("^  (\\S.*?)(?: {2,}(\\S.*))?$"));
    // An indent of three or more spaces marks text that continues the last item.
    static const QRegularExpression continued(QStringLiteral("^ {3,}(\\S.*)$"));

    QStringList lines = help.split(QLatin1Char('\n'));
    const QRegularExpressionMatch u = usage.match(lines.value(0));
    // An empty page tells the caller that the help had no usage line.
    if (!u.hasMatch())
        return QString();
    // Only the last path component names the page, so "/usr/bin/qtx-cli" becomes "qtx-cli".
    const QString name = u.captured(1).section(QLatin1Char('/'), -1);

    // The description runs to the first heading.
    int i = 1;
    QStringList description;
    for (; i < lines.size() && !heading.match(lines[i]).hasMatch(); ++i)
        description << lines[i];
    const QString summary = description.value(0).trimmed();
    // The name line: the first sentence, as a phrase.
    QString nameLine = summary.section(QLatin1Char('.'), 0, 0);
    // Only the description's first line is used. For example, "Converts files. Then more." gives
    // "converts files".
    if (!nameLine.isEmpty())
        nameLine[0] = nameLine[0].toLower();

    QString out = QStringLiteral(".TH %1 1 \"%2\" \"%3\" \"User Commands\"\n")
                      .arg(Escaped(name.toUpper()), date.toString(Qt::ISODate), Escaped(version));
    out += QStringLiteral(".SH NAME\n%1 \\- %2\n").arg(Escaped(name), Escaped(nameLine));
    out += QStringLiteral(".SH SYNOPSIS\n.B %1\n%2\n").arg(Escaped(name), Escaped(u.captured(2)));
    out += QStringLiteral(".SH DESCRIPTION\n");
    // A run of blank lines becomes a single .PP before the next line of text.
    bool paragraph = false;
    for (const QString& l : description) {
        if (l.trimmed().isEmpty()) {
            paragraph = true;
            continue;
        }
        if (paragraph)
            out += QStringLiteral(".PP\n");
        paragraph = false;
        out += Escaped(l.trimmed()) + QLatin1Char('\n');
    }

    // The sections in the order of a manual page, whatever the help's order.
    QList<std::pair<QString, QString>> sections;
    for (; i < lines.size(); ++i) {
        const QString& l = lines[i];
        if (l.trimmed().isEmpty())
            continue;
        if (const QRegularExpressionMatch h = heading.match(l); h.hasMatch()) {
            sections.append({SectionName(h.captured(1)), QString()});
            continue;
        }
        if (sections.isEmpty())
            sections.append({QStringLiteral("DESCRIPTION"), QString()});
        QString& text = sections.last().second;
        if (const QRegularExpressionMatch c = continued.match(l); c.hasMatch()) {
            text += Escaped(c.captured(1)) + QLatin1Char('\n');
        } else if (const QRegularExpressionMatch m = item.match(l); m.hasMatch()) {
            text += QStringLiteral(".TP\n.B %1\n").arg(Escaped(m.captured(1)));
            if (!m.captured(2).isEmpty())
                text += Escaped(m.captured(2)) + QLatin1Char('\n');
        } else {
            // Lines that are neither item nor continuation each become a paragraph of their own.
            text += QStringLiteral(".PP\n") + Escaped(l.trimmed()) + QLatin1Char('\n');
        }
    }
    static const QStringList order = {QStringLiteral("COMMANDS"),    QStringLiteral("OPTIONS"),
                                      QStringLiteral("EXIT STATUS"), QStringLiteral("FILES"),
                                      QStringLiteral("ENVIRONMENT"), QStringLiteral("EXAMPLES")};
    // Listed sections take their place in the list (COMMANDS 0 to EXAMPLES 5). Every other section
    // ranks 6 and goes after them. The stable sort keeps the help's own order among equal ranks,
    // so two "Options:" headings give two adjacent OPTIONS sections.
    std::stable_sort(sections.begin(), sections.end(), [](const auto& a, const auto& b) {
        const auto rank = [](const QString& name) {
            const int n = int(order.indexOf(name));
            return n < 0 ? int(order.size()) : n;
        };
        return rank(a.first) < rank(b.first);
    });
    for (const auto& [name, text] : sections)
        out += QStringLiteral(".SH %1\n").arg(name) + text;
    if (!seeAlso.isEmpty()) {
        QStringList refs;
        for (const QString& s : seeAlso) {
            const int open = s.indexOf(QLatin1Char('('));
            // For example, "qtx-cli(1)" becomes ".BR qtx\-cli (1)": the name in bold and the
            // section number in roman.
            refs << QStringLiteral(".BR %1 %2").arg(Escaped(s.left(open)), s.mid(open));
        }
        // The " ," join puts a roman comma after every reference but the last.
        out += QStringLiteral(".SH SEE ALSO\n") + refs.join(QStringLiteral(" ,\n")) + QLatin1Char('\n');
    }
    return out;
}

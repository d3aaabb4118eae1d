// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the package's changelog (Debian's format) from the release notes in
// the AppStream data, so that the software centre and the changelog tell the
// same releases.
//
//   qtx-changelog <metainfo.xml> <package> <maintainer> <changelog>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>
#include <cstdio>

namespace {

// Prints the message after the tool's name on standard error and returns 1, so each caller can
// hand it straight back from main as the exit status.
int Fail(const QString& message)
{
    std::fprintf(stderr, "qtx-changelog: %s\n", qPrintable(message));
    return 1;
}

// One change, as "  * " and lines of at most 78 characters.
QString Entry(const QString& text)
{
    // Text is split on single spaces after simplified() folds runs of whitespace, so each word is
    // appended with exactly one space before it.
    QString out;
    QString line = QStringLiteral("  *");
    for (const QString& word : text.simplified().split(QLatin1Char(' '))) {
        // A word that would push the line past 78 characters starts a new line indented three
        // spaces, under the text after the "* ". For example, a 75-character line plus a 3-letter
        // word needs 75 + 1 + 3 = 79 and wraps. A single word longer than 74 characters still sits
        // alone on an over-long line.
        if (line.size() + 1 + word.size() > 78) {
            out += line + QLatin1Char('\n');
            line = QStringLiteral("   ");
        }
        line += QLatin1Char(' ') + word;
    }
    return out + line + QLatin1Char('\n');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return Fail(QStringLiteral("usage: qtx-changelog <metainfo.xml> <package> <maintainer> <changelog>"));
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1: %2").arg(args[1], in.errorString()));

    QString out;
    QXmlStreamReader xml(&in);
    QString version;
    QDate date;
    QStringList changes;
    // The loop ends on a parse error as well as at the end of the input; the error is reported
    // after the loop.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("release")) {
            version = xml.attributes().value(QLatin1String("version")).toString();
            date = QDate::fromString(xml.attributes().value(QLatin1String("date")).toString(), Qt::ISODate);
            // Each release start drops the notes gathered before it, so paragraphs outside any
            // release never reach an entry.
            changes.clear();
        } else if (xml.isStartElement() && (xml.name() == QLatin1String("p") || xml.name() == QLatin1String("li"))) {
            // Text of nested markup inside the paragraph or item is kept. The reader is left on
            // that element's end tag.
            changes << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement() && xml.name() == QLatin1String("release")) {
            // Any incomplete release stops the whole run, and no changelog is written.
            if (version.isEmpty() || !date.isValid() || changes.isEmpty())
                return Fail(QStringLiteral("a release without version, date or description in %1").arg(args[1]));
            // Releases are written in the order the XML lists them, with a blank line between
            // entries.
            if (!out.isEmpty())
                out += QLatin1Char('\n');
            out += QStringLiteral("%1 (%2) unstable; urgency=medium\n\n").arg(args[2], version);
            for (const QString& c : changes)
                out += Entry(c);
            const QString when =
                QLocale::c().toString(date.startOfDay(Qt::UTC), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss +0000"));
            out += QStringLiteral("\n -- %1  %2\n").arg(args[3], when);
        }
    }
    if (xml.hasError())
        return Fail(QStringLiteral("%1: %2").arg(args[1], xml.errorString()));
    if (out.isEmpty())
        return Fail(QStringLiteral("no release in %1").arg(args[1]));
    QFile file(args[4]);
    // A failed open, write or flush all report the file's error string.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out.toUtf8()) < 0 || !file.flush())
        return Fail(QStringLiteral("cannot write %1: %2").arg(args[4], file.errorString()));
    return 0;
}

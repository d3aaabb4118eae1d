// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages are made from --help: every section, item and line of the
// help reaches the page, in roff that shows it letter for letter.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "HelpToMan.h"
#include "app/CommandLine.h"
#include "cli/CliCommandLine.h"

TEST(HelpToMan, SectionsItemsAndTheirLinesBecomeRoffInAManualPagesOrder)
{
    // The program path in the usage line becomes just "qtx-x". The NAME line takes the first
    // sentence, lowercased and without its period. A line starting with a dot checks escaping.
    const QString help = "Usage: /usr/bin/qtx-x [options] command\n"
                         "Does things. Well.\n"
                         "\n"
                         "A second paragraph\n"
                         ".starting with a dot.\n"
                         "\n"
                         "Examples:\n"
                         "  qtx-x a-very-long-command --with many --options here\n"
                         "       Does it.\n"
                         "\n"
                         "Options:\n"
                         "  -h, --help     Show this help\n"
                         "                 and quit.\n"
                         "  --path <dir>   C:\\dir\n"
                         "\n"
                         "Exit codes:\n"
                         "  0  success\n";
    // "-" becomes "\-", a leading "." gets "\&" and "\" becomes "\e". Options and exit codes come
    // before examples, whatever order the help uses, and each item is a .TP with its tag in bold
    // and its wrapped lines joined below.
    EXPECT_EQ(HelpToMan(help, "qtx-x A1.05", QDate(2026, 12, 16), {"qtx-y(1)", "qtx-z(1)"}),
              ".TH QTX\\-X 1 \"2026-12-16\" \"qtx\\-x A1.05\" \"User Commands\"\n"
              ".SH NAME\n"
              "qtx\\-x \\- does things\n"
              ".SH SYNOPSIS\n"
              ".B qtx\\-x\n"
              "[options] command\n"
              ".SH DESCRIPTION\n"
              "Does things. Well.\n"
              ".PP\n"
              "A second paragraph\n"
              "\\&.starting with a dot.\n"
              ".SH OPTIONS\n"
              ".TP\n.B \\-h, \\-\\-help\nShow this help\nand quit.\n"
              ".TP\n.B \\-\\-path <dir>\nC:\\edir\n"
              ".SH EXIT STATUS\n"
              ".TP\n.B 0\nsuccess\n"
              ".SH EXAMPLES\n"
              ".TP\n.B qtx\\-x a\\-very\\-long\\-command \\-\\-with many \\-\\-options here\nDoes it.\n"
              ".SH SEE ALSO\n"
              ".BR qtx\\-y (1) ,\n.BR qtx\\-z (1)\n");
    // Without a usage line, no page is made at all.
    EXPECT_EQ(HelpToMan("qtx-x: no help\n", "qtx-x A1.05", QDate(2026, 12, 16), {}), QString())
        << "no page from a text without a usage line";
}

namespace {
// Roff back to plain words: what a reader of the page sees.
QString Words(QString text)
{
    // Strips the macros at line starts and undoes the escapes. simplified then joins the lines, so
    // a help line is found whatever line breaks the page adds.
    text.replace(QRegularExpression(QStringLiteral("^\\.(TH|SH|TP|PP|B|BR)( |$)"), QRegularExpression::MultilineOption),
                 QString());
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    text.replace(QStringLiteral("\\&"), QString());
    text.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    return text.simplified();
}
} // namespace

TEST(HelpToMan, EveryItemAndLineOfTheProgramsHelpIsOnItsPage)
{
    const QString helps[] = {
        ParseToolCommandLine({"qtx-tool", "--help"}).answer,
        ParseCliCommandLine({"qtx-cli", "--help"}).answer,
    };
    for (const QString& help : helps) {
        SCOPED_TRACE(help.section('\n', 0, 0).toStdString());
        const QString page = HelpToMan(help, "A1.05", QDate(2026, 12, 16), {});
        ASSERT_FALSE(page.isEmpty());
        const QStringList lines = help.split('\n');
        // Items are lines with exactly two leading spaces. Their wrapped continuation lines are
        // indented further, so they are not counted, and each item must become exactly one .TP.
        const int items = int(lines.filter(QRegularExpression("^  \\S")).size());
        EXPECT_GE(items, 20);
        EXPECT_EQ(int(page.count(".TP\n")), items);
        // A heading is a line without indent that ends at its first colon. "Options:" matches;
        // "Usage: ... command" does not.
        const QRegularExpression heading("^\\S[^:]*:$");
        EXPECT_EQ(int(page.count(".SH ")), int(lines.filter(heading).size()) + 3)
            << "NAME, SYNOPSIS and DESCRIPTION, then a section per heading";
        const QString words = Words(page);
        // The usage line and headings are skipped, because the page renames them (SYNOPSIS,
        // OPTIONS). Every other line must appear word for word.
        for (const QString& line : lines.mid(1)) {
            if (!heading.match(line).hasMatch()) {
                EXPECT_TRUE(words.contains(line.simplified())) << line.toStdString();
            }
        }
    }
}

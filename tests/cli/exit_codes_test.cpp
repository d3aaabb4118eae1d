// SPDX-License-Identifier: GPL-3.0-or-later
// qtx-cli's exit codes: one each, and --help and the README tell the same.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <set>

#include "cli/CliCommandLine.h"
#include "cli/ExitCodes.h"

TEST(CliExitCodes, AreDistinctAndHelpAndReadmeListEach)
{
    const QString help = ParseCliCommandLine({"qtx-cli", "--help"}).answer;
    QFile readmeFile(QStringLiteral(QTX_DATA_DIR "/../README.md"));
    ASSERT_TRUE(readmeFile.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(readmeFile.readAll());

    std::set<int> codes;
    for (const ExitCodeInfo& e : ExitCodeTable()) {
        const int code = ToInt(e.code);
        SCOPED_TRACE(code);
        EXPECT_TRUE(codes.insert(code).second) << "used twice";
        const QString meaning = e.meaning + (e.reserved ? QStringLiteral(" (reserved)") : QString());
        // A row of its own, its text wrapped beside the code.
        const QRegularExpression row(QStringLiteral("\n  %1 +(.*?)\n(?=  \\S|\n)").arg(code),
                                     QRegularExpression::DotMatchesEverythingOption);
        EXPECT_EQ(row.match(help).captured(1).simplified(), meaning) << help.toStdString();
        EXPECT_TRUE(readme.contains(QStringLiteral("| %1 | %2 |").arg(code).arg(meaning))) << meaning.toStdString();
    }
    // What scripts rely on: 0 is success and compare's "different" is 1, as diff's is.
    EXPECT_EQ(ToInt(ExitCode::Success), 0);
    EXPECT_EQ(ToInt(ExitCode::Different), 1);
    EXPECT_EQ(codes.size(), 11u);
}

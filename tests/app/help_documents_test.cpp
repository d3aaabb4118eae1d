// SPDX-License-Identifier: GPL-3.0-or-later
// The two quick-start guides that F1 opens are built into the program folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

QString programDirectory()
{
#ifdef QTX_PROGRAM_DIR
    return QStringLiteral(QTX_PROGRAM_DIR);
#else
    // The tests are built into the program folder as well.
    return QCoreApplication::applicationDirPath();
#endif
}

QByteArray readGuide(const QString& name)
{
    QFile file(QDir(programDirectory()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

TEST(HelpDocuments, BothGuidesAreCompletePdfsBesideTheProgram)
{
    const QString names[] = {
        QStringLiteral("Quick-start Quorvel Q-TX (ENG).pdf"),
        QStringLiteral("Quick-start Quorvel Q-TX (NL).pdf"),
    };
    QByteArray guides[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        guides[i] = readGuide(names[i]);
        const QByteArray& pdf = guides[i];
        ASSERT_FALSE(pdf.isEmpty()) << "missing or empty in " << programDirectory().toStdString();
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        // Written to the end, not cut off half way.
        EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
        // A guide is several pages long; one or none means the source did not render.
        EXPECT_GE(pdf.count("/Type /Page\n"), 5);
    }
    EXPECT_NE(guides[0], guides[1]) << "the two languages are the same document";
}

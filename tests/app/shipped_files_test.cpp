// SPDX-License-Identifier: GPL-3.0-or-later
// The window reads every file shipped with it (the presets, Language.ini and
// the quick-start guides) beside its executable first, as a portable copy
// has them, else from the install's share folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>

#include "harness/Harness.h"
#include "app/views/OptionsView.h"

namespace {
const QString kPresets = QStringLiteral("Can_preset_QTX.mmu");
const QString kEng = QStringLiteral("Quick-start Quorvel Q-TX (ENG).pdf");
const QString kNl = QStringLiteral("Quick-start Quorvel Q-TX (NL).pdf");

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray shippedPresets()
{
    QFile f(QStringLiteral(QTX_DATA_DIR "/Can_preset_QTX.mmu"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(ShippedFiles, TheWindowReadsThemBesideItselfFirstThenFromTheShareFolder)
{
    const QByteArray all = shippedPresets();
    ASSERT_GT(all.count('\n'), 3);
    // The two folders hold different files, so each result tells which was read:
    // beside the program one preset and English help, in the share folder all
    // presets and Dutch help.
    const QByteArray onePreset = all.left(all.indexOf('\n', all.indexOf('\n') + 1) + 1);
    const int allPresets = int(all.trimmed().count('\n'));
    const struct {
        bool besideProgram, inShare;
        int presets;
        QString guideFolder; // "program" or "share"
        QString guide;
    } cases[] = {
        {true, false, 1, "program", kEng},
        {false, true, allPresets, "share", kNl},
        {true, true, 1, "program", kEng},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "beside the program " << c.besideProgram << ", in share " << c.inShare);
        Harness::Options o;
        o.args = {"-O", "-C"};
        o.before = [&c, &onePreset, &all](Harness& h) {
            QFile::remove(h.dir() + kPresets);
            ASSERT_TRUE(QDir().mkpath(h.shareDir()));
            const struct {
                bool present;
                QString folder;
                QByteArray presets, language;
            } folders[] = {
                {c.besideProgram, h.dir(), onePreset, QByteArray::fromHex("01000000")},
                {c.inShare, h.shareDir(), all, QByteArray::fromHex("03000000")},
            };
            for (const auto& f : folders) {
                if (!f.present)
                    continue;
                ASSERT_TRUE(writeFile(f.folder + kPresets, f.presets));
                ASSERT_TRUE(writeFile(f.folder + "Language.ini", f.language));
                ASSERT_TRUE(writeFile(f.folder + kEng, "%PDF") && writeFile(f.folder + kNl, "%PDF"));
            }
        };
        Harness h(o);
        EXPECT_EQ(h.form().optionsView().ComboBox_CAN_Msg_preset_values->count(), c.presets);
        h.form().FormKeyDown(112, false); // F1
        EXPECT_EQ(h.boxes().texts(), QStringList{});
        EXPECT_EQ(h.openedDocuments, QStringList{(c.guideFolder == "share" ? h.shareDir() : h.dir()) + c.guide});
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Help documents, the mode information window and display scaling.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <optional>

#include "app/AuxWindows.h"
#include "app/ScaleFile.h"
#include "platform/DiagnosticsLog.h"
#include "harness/FileFaults.h"
#include "harness/Harness.h"
#include "harness/ReadOnlyFolder.h"
#include "harness/ScopedEnv.h"
#include "app/views/ScalingView.h"
#include "app/views/OptionsView.h"

namespace {
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
const QString kEng = "Quick-start Quorvel Q-TX (ENG).pdf";
const QString kNl = "Quick-start Quorvel Q-TX (NL).pdf";
} // namespace

// Each case starts a fresh harness, writes or withholds Language.ini and both guides, sends key
// code 112 to FormKeyDown, then checks which document name was chosen, which boxes were shown and
// which paths were handed to the desktop to open.
TEST(Help, DocumentChosenByLanguageIni)
{
    const struct {
        QByteArray language; // empty: no file
        bool documentPresent;
        QString document;
        QStringList boxes;
        // Defaults to false so the earlier cases can leave it out of their initialisers; only the
        // last case sets it.
        bool fifo = false; // Language.ini a FIFO that holds the bytes and never ends
    } cases[] = {
        {QByteArray::fromHex("01000000"), true, kEng, {}},
        {QByteArray::fromHex("03000000FF"), true, kNl, {}},
        {QByteArray::fromHex("02000000"), true, kEng, {}},
        {QByteArray::fromHex("030000"), true, kEng, {"Can't find: Language.ini"}},
        {{}, true, kEng, {"Can't find: Language.ini"}},
        {QByteArray::fromHex("03000000"), false, kNl, {"Can't find:  " + kNl}},
        // Read, it would freeze the window once its bytes are taken.
        {QByteArray::fromHex("03000000"), true, kEng, {"Can't find: Language.ini"}, true},
    };
    // A new Harness per case keeps one case's Language.ini or guide files from leaking into the
    // next.
    for (const auto& c : cases) {
        Harness h({"-O", "-C"});
        // Held in an optional so the FIFO exists only for the case that asks for it and is torn
        // down at the end of that iteration.
        std::optional<StuckFifo> fifo;
        if (c.fifo) {
            fifo.emplace(h.dir() + "Language.ini", c.language);
            ASSERT_TRUE(fifo->ok());
        } else if (!c.language.isEmpty()) {
            writeFile(h.dir() + "Language.ini", c.language);
        }
        // The guides only need to exist under their names, so a four-byte placeholder stands in
        // for each PDF.
        if (c.documentPresent) {
            writeFile(h.dir() + kEng, "%PDF");
            writeFile(h.dir() + kNl, "%PDF");
        }
        h.form().FormKeyDown(112, false);
        // The expected name still follows the language when the guide is missing: the case without
        // documents expects kNl and a box naming it after two spaces.
        EXPECT_EQ(h.form().HelpDocumentName, c.document);
        EXPECT_EQ(h.boxes().texts(), c.boxes);
        // Nothing is opened when the guides are absent; otherwise exactly one path is opened, the
        // program folder joined with the chosen name.
        EXPECT_EQ(h.openedDocuments, c.documentPresent ? QStringList{h.dir() + c.document} : QStringList{});
    }
}

TEST(Help, WhatTheDesktopCannotOpenIsNamedInABox)
{
    // F1's guide and the shortcuts window's log folder alike.
    const QString reason = "No program to open it is installed.";
    Harness h({"-O", "-C"});
    writeFile(h.dir() + "Language.ini", QByteArray::fromHex("01000000"));
    writeFile(h.dir() + kEng, "%PDF");
    // Every desktop open in this harness now fails with this reason, so each attempt below should
    // produce a box.
    h.openFailure = reason;
    h.form().FormKeyDown(112, false);
    TForm5& shortcuts = h.form().ShortcutsWindow();
    // Emitting linkActivated with the label's own text stands in for a click on the log-folder
    // link.
    emit shortcuts.Label_log_folder->linkActivated(shortcuts.Label_log_folder->text());
    // Both attempts are still recorded in order even though each fails: first the guide, then the
    // log folder.
    EXPECT_EQ(h.openedDocuments, (QStringList{h.dir() + kEng, DiagnosticsLogFolder()}));
    const QString guide = QDir::toNativeSeparators(h.dir() + kEng);
    const QString logs = QDir::toNativeSeparators(DiagnosticsLogFolder());
    EXPECT_EQ(h.boxes().texts(),
              (QStringList{"Can't open:  " + guide + "\r\r\n" + reason, "Can't open:  " + logs + "\r\r\n" + reason}));
}

TEST(ModeInfo, TheQuestionMarkTogglesTheWindow)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    EXPECT_FALSE(f.optionsView().AdvSmoothStatusIndicator1->isHidden());
    f.AdvSmoothStatusIndicator1Click();
    EXPECT_TRUE(f.ModeInformationWindow().isVisible());
    // The window is expected at a fixed height of 536 once shown.
    EXPECT_EQ(f.ModeInformationWindow().height(), 536);
    f.AdvSmoothStatusIndicator1Click();
    EXPECT_FALSE(f.ModeInformationWindow().isVisible());
}

TEST(Scaling, ScaleFileAndFontWorkedValues)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/sc.ini";
    // A missing file reads as 96.
    EXPECT_EQ(ReadScaleFile(path), 96) << "missing";
    ASSERT_TRUE(WriteScaleFile(path, 120));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Writing 120 produces exactly four bytes.
    EXPECT_EQ(Hex(f.readAll()), "78 00 00 00");
    EXPECT_EQ(ReadScaleFile(path), 120);
    // A two-byte file and an all-zero file both read back as 96; the third case is expected to
    // read as 250.
    for (const auto& [bytes, ppi] : {std::pair<QByteArray, int>{QByteArray::fromHex("7800"), 96},
                                     {QByteArray::fromHex("00000000"), 96},
                                     {QByteArray::fromHex("FA00FFFF"), 250}}) {
        QFile w(path);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write(bytes);
        // Closing flushes the bytes so ReadScaleFile sees the whole file.
        w.close();
        EXPECT_EQ(ReadScaleFile(path), ppi) << Hex(bytes).toStdString();
    }
    EXPECT_EQ(DashboardFontPercent(96, 96), 100);
    // The percent is the second argument over the first, rounded: 96/120 gives 80, 96/144 gives
    // 66.67 and so 67, 144/96 gives 150.
    EXPECT_EQ(DashboardFontPercent(120, 96), 80);
    EXPECT_EQ(DashboardFontPercent(144, 96), 67);
    EXPECT_EQ(DashboardFontPercent(96, 144), 150);
}

TEST(Scaling, ChangeSaveAndCancel)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.sBitBtn_options_F4Click();
    f.optionsView().Button_ScalingClick();
    EXPECT_TRUE(f.scalingView().sGroupBox_Scaling->isVisibleTo(&f));
    EXPECT_EQ(f.scalingView().Label_New_PPI->text(), "Change from 96 PPI to :");
    // Save stays hidden until a new scale has been applied.
    EXPECT_FALSE(f.scalingView().Button_Save_Scaling->isVisibleTo(&f));

    f.scalingView().sDecimalSpinEdit_New_PPI->setValue(120);
    f.scalingView().Button_Change_scaling_mainClick();
    EXPECT_EQ(f.CurrentScale, 120);
    // 789 × 120 / 96 is 986.25, which integer division takes to 986.
    EXPECT_EQ(f.width(), 789 * 120 / 96);
    EXPECT_TRUE(f.scalingView().Button_Save_Scaling->isVisibleTo(&f));

    f.scalingView().Button_Cancel_ScalingClick();
    EXPECT_EQ(f.CurrentScale, 96);
    // Cancel must return to 789 × 754 exactly, not to a size scaled back down from 986, which
    // rounding could leave one pixel off.
    EXPECT_EQ(f.size(), QSize(789, 754)) << "back to the designed size exactly";
    EXPECT_TRUE(f.scalingView().sGroupBox_Scaling->isVisibleTo(&f));
    EXPECT_TRUE(f.optionsView().GroupBox_Pump_settings->isVisibleTo(&f));
    // Neither a change nor a cancel writes sc.ini; only Save does.
    EXPECT_FALSE(QFile::exists(h.dir() + "sc.ini"));

    f.scalingView().sDecimalSpinEdit_New_PPI->setValue(120);
    f.scalingView().Button_Change_scaling_mainClick();
    f.scalingView().Button_Save_ScalingClick();
    EXPECT_EQ(ReadScaleFile(h.dir() + "sc.ini"), 120);
    EXPECT_EQ(f.SavedPPI, 120);
    EXPECT_FALSE(f.optionsView().Panel_Options->isVisibleTo(&f));

    // The next start draws at the saved scale.
    Harness::Options o;
    o.args = {"-O", "-C"};
    const QString saved = h.dir() + "sc.ini";
    // The hook runs before the second harness starts its form, so the copied sc.ini is read at
    // startup.
    o.before = [&](Harness& next) { QFile::copy(saved, next.dir() + "sc.ini"); };
    Harness next(o);
    EXPECT_EQ(next.form().CurrentScale, 120);
    // Here the width is rounded rather than truncated: 789 × 120 % 96 is 24, below 48, so the
    // expected width stays 986.
    EXPECT_EQ(next.form().width(), 789 * 120 / 96 + (789 * 120 % 96 >= 48 ? 1 : 0));
}

TEST(Scaling, SavedInTheConfigFolderWhenTheProgramFolderIsReadOnly)
{
    QTemporaryDir config;
    // Points the config folder at a temporary directory for this test only, so the fallback file
    // lands where the test can read it.
    ScopedEnv configHome("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    Harness h({"-O", "-C"});
    // The folder is made read-only after the harness has set it up, so only the save runs into the
    // restriction.
    ReadOnlyFolder readOnly(h.dir());
    ASSERT_TRUE(readOnly.ok()) << readOnly.why().toStdString();
    TForm1& f = h.form();
    f.sBitBtn_options_F4Click();
    f.optionsView().Button_ScalingClick();
    f.scalingView().sDecimalSpinEdit_New_PPI->setValue(120);
    f.scalingView().Button_Change_scaling_mainClick();
    f.scalingView().Button_Save_ScalingClick();
    // The fallback must be silent: the joined box texts are expected to be empty.
    EXPECT_EQ(h.boxes().texts().join(" | "), "");
    EXPECT_EQ(f.SavedPPI, 120);
    EXPECT_EQ(ReadScaleFile(config.path() + "/qtx-tool/sc.ini"), 120);
    EXPECT_FALSE(QFile::exists(h.dir() + "sc.ini"));
}

TEST(Scaling, CancelOfTheGroupBringsThePumpSettingsBack)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.sBitBtn_options_F4Click();
    f.optionsView().Button_ScalingClick();
    // Opening scaling hides the pump settings that share the options view.
    EXPECT_FALSE(f.optionsView().GroupBox_Pump_settings->isVisibleTo(&f));
    f.scalingView().Button_Cancel_Scaling_mainClick();
    EXPECT_FALSE(f.scalingView().sGroupBox_Scaling->isVisibleTo(&f));
    EXPECT_TRUE(f.optionsView().GroupBox_Pump_settings->isVisibleTo(&f));
    EXPECT_TRUE(f.optionsView().Button_ok_Options_menu->isVisibleTo(&f));
}

TEST(Scaling, AFailedWriteKeepsTheSavedScale)
{
    // Nothing or half of the file fits, as on a full disk.
    for (rlim_t limit : {rlim_t(0), rlim_t(2)}) {
        SCOPED_TRACE(limit);
        Harness::Options o;
        o.args = {"-O", "-C"};
        // sc.ini already holds 120 before the form starts, so SavedPPI begins at 120.
        o.before = [](Harness& h) { ASSERT_TRUE(WriteScaleFile(h.dir() + "sc.ini", 120)); };
        Harness h(o);
        TForm1& f = h.form();
        f.sBitBtn_options_F4Click();
        f.optionsView().Button_ScalingClick();
        f.scalingView().sDecimalSpinEdit_New_PPI->setValue(144);
        f.scalingView().Button_Change_scaling_mainClick();
        {
            // The limit lives only inside this block, so the reads and checks below run without
            // it.
            FileSizeLimit full(limit);
            ASSERT_TRUE(full.active());
            f.scalingView().Button_Save_ScalingClick();
        }
        EXPECT_EQ(h.boxes().texts(), QStringList{"Write Error File: sc.ini"});
        QFile kept(h.dir() + "sc.ini");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The earlier file must survive byte for byte, not be truncated by the failed write.
        EXPECT_EQ(Hex(kept.readAll()), "78 00 00 00");
        EXPECT_EQ(f.SavedPPI, 120);
        // Hidden files are listed too, so a partial or temporary file left next to sc.ini would
        // show up as a second entry.
        EXPECT_EQ(QDir(h.dir()).entryList({"sc.ini*"}, QDir::Files | QDir::Hidden), QStringList{"sc.ini"});
    }
}

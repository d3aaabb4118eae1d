// SPDX-License-Identifier: GPL-3.0-or-later
// Upload, download, lock, and the live-data polling that follows them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>

#include <functional>

#include "harness/Harness.h"
#include "link/Frames.h"
#include "widgets/Widgets.h"
#include "app/ReadBackOption.h"
#include "platform/UserFiles.h"
#include "settings/BackupStore.h"
#include "settings/MapFile.h"
#include "settings/SettingsImage.h"
#include "app/views/TransferMenu.h"
#include "app/views/DashboardView.h"
#include "app/views/OptionsView.h"

namespace {
const char* kPages[] = {"5A 00 00 00 10 6A", "5A 00 10 00 06 70", "5A 00 16 00 05 75", "5A 00 1B 00 05 7A"};
const char* kAccess = "61 41 42 43 44 6B";

std::array<int, 32> controlWords(const TForm1& f)
{
    std::array<int, 32> w{};
    for (int n = 0; n < 32; ++n)
        w[n] = f.settings().settingsWord(n) & 0xFFFF;
    return w;
}

std::array<int, 32> deviceWords(const sim::Device& d)
{
    std::array<int, 32> w{};
    for (int n = 0; n < 32; ++n)
        w[n] = d.words[n];
    return w;
}



// Every word the download writes, as "address=value".
QStringList writes(const Harness& h)
{
    QStringList out;
    for (const auto& e : h.device().log()) {
        if (e.request.size() == 6 && e.request[0] == 'C')
            out << QString("%1=%2").arg(WordAt(e.request, 1)).arg(WordAt(e.request, 3));
    }
    return out;
}

// A settings set as a record, written into the controls.
void applyRecord(TForm1& f, const SettingsRecord& r)
{
    for (int slot = 0; slot < int(r.size()); ++slot)
        f.settings().setValue(slot, r[slot]);
}

SettingsRecord recordWith(std::initializer_list<std::pair<int, int>> values, SettingsRecord base)
{
    for (const auto& [slot, v] : values)
        base[slot] = v;
    return base;
}
} // namespace

TEST(Upload, AtStartReadsFourPagesThenPolls)
{
    Harness h;
    StartUp(h);
    const QStringList w = h.wire();
    const int a = w.indexOf(kAccess);
    ASSERT_GE(a, 0);
    EXPECT_EQ(w.mid(a + 1, 4), (QStringList{kPages[0], kPages[1], kPages[2], kPages[3]}));
    TForm1& f = h.form();
    EXPECT_EQ(controlWords(f), deviceWords(h.device())) << "the controls hold the controller's settings";
    EXPECT_EQ(f.transferMenu().Gauge_up_down_loading->position(), f.transferMenu().Gauge_up_down_loading->maximum());
    EXPECT_EQ(f.transferMenu().Gauge_up_down_loading->maximum(), 66);
    EXPECT_FALSE(f.transferMenu().GroupBox_gauge_up_down_loading->isVisibleTo(&f));
    EXPECT_TRUE(f.ui.sBitBtn_options_F4->isEnabled());
    EXPECT_TRUE(f.ui.sBitBtn_Pump_test_F5->isEnabled());

    // Each poll goes out 100 ms after the previous answer was accepted.
    h.clearWire();
    h.run(1000);
    const auto& log = h.device().log();
    ASSERT_GE(log.size(), 8u);
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_EQ(log[i].timeMs - log[i - 1].timeMs, 100 + h.device().latencyMs);
    // The dashboard shows what the controller sent.
    EXPECT_NE(f.dashboardView().Label_InputVoltage_waarde->captionText(), "0");
    EXPECT_EQ(f.dashboardView().Label_InputVoltage_waarde->captionColorStart(), 16777215);
}

TEST(Upload, APageAnswerIsAcceptedOnlyAtItsExactLength)
{
    // Page 1 to 4 answers are 34, 14, 12 and 12 bytes: 'Z', the words, the
    // checksum. One byte short waits; one byte too many is never accepted.
    const struct {
        int page, count, length;
    } pages[] = {{1, 16, 34}, {2, 6, 14}, {3, 5, 12}, {4, 5, 12}};
    for (const auto& p : pages) {
        for (int extra : {-1, 0, 1}) {
            Harness h({"-O", "-C"});
            TForm1& f = h.form();
            f.session().link().awaitAnswer(Tag::ReadBlock, p.count);
            f.session().transfers().setPageBeingRead(p.page);
            QByteArray answer = WithChecksum(QByteArray("Z") + QByteArray(2 * p.count, '\x01'));
            ASSERT_EQ(answer.size(), p.length);
            if (extra < 0)
                answer.chop(1);
            else if (extra > 0)
                answer.append(char(0));
            h.port().inject(answer);
            EXPECT_EQ(f.session().transfers().pageBeingRead() != p.page, extra == 0) << p.page << " extra " << extra;
            if (extra != 0) {
                // Waiting for more (the time-out ends it), not judged and rejected.
                EXPECT_FALSE(f.session().link().stopped()) << p.page << " extra " << extra;
                EXPECT_TRUE(f.session().link().responseTimeout().enabled());
            }
        }
    }
}

TEST(Upload, PageWithBadChecksumIsReadAgain)
{
    Harness h;
    ASSERT_TRUE(h.runUntil([&] { return h.wire().contains(kPages[0]); }));
    // The first page's answer was already scheduled; spoil the second.
    h.device().next(sim::Fault::BadChecksum);
    ASSERT_TRUE(h.runUntil([&] { return h.wire().count(kPages[1]) == 2; }, 2000));
    EXPECT_EQ(h.form().ui.Label_comm_errors->text().right(1), "1");
    StartUp(h);
}

TEST(Download, WritesTheTwentyTwoWordsInOrderThenRestarts)
{
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    f.optionsView().SpinEdit_Pump_min->setValue(10);
    f.optionsView().SpinEdit_Pump_max->setValue(90);
    f.optionsView().AdvSpinEdit_InjCan_Id->setValue(2047);
    // Typed in hexadecimal, as the preset file writes identifiers.
    f.optionsView().AdvSpinEdit_RpmCan_Id->setText("0x280");
    f.optionsView().AdvSpinEdit_PumpCan_Id->setText("$7E8");
    h.clearWire();
    f.transferMenu().sBitBtn_DownloadClick();
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 10000)) << h.wire().join(" | ").toStdString();
    QStringList expected;
    for (int a : {0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31})
        expected << QString("%1=%2").arg(a).arg(f.settings().settingsWord(a) & 0xFFFF);
    EXPECT_EQ(writes(h), expected);
    EXPECT_TRUE(writes(h).contains("17=640") && writes(h).contains("22=2047") && writes(h).contains("27=2024"))
        << writes(h).join(' ').toStdString();
    EXPECT_TRUE(h.wire().contains("43 00 02 0A 5A A9")) << "word 2 = 10, 90";
    const QStringList w = h.wire();
    EXPECT_EQ(w[w.indexOf("R") - 1].left(2), "43") << "R follows the last word";
    EXPECT_EQ(w.mid(0, 6).join(" "), QString("V 82 10 08 1F FF FF FF 1F FF F9 F1 00 00 00 00 BE 83 18 08 1F FF FF "
                                             "FF 1F FF F9 F0 00 00 00 00 C6 84 08 8C V %1").arg(kAccess));
    EXPECT_EQ(controlWords(f), deviceWords(h.device()));
    ASSERT_EQ(h.boxes().shown().size(), 1) << h.boxes().texts().join('|').toStdString();
    EXPECT_EQ(h.boxes().shown()[0].text, "Download verified: all 22 settings words match");
}

// After the restart's first poll the four pages are read again, into an
// image of their own, and set beside what was written.
TEST(Download, IsReadBackAndChecked)
{
    struct Case {
        const char* name;
        int misstoredWord;
        bool readBack;
        MsgIcon icon;
        QString text; // empty: no box
    };
    const Case cases[] = {
        {"all equal", -1, true, MsgIcon::Information, "Download verified: all 22 settings words match"},
        {"one word stored differently", 17, true, MsgIcon::Warning,
         "The settings read back from the ECU differ from those sent !!!\r\r\nRPM CAN Id: sent 640 ($280), read "
         "back 641 ($281)\r\r\nPlease download the settings again !!!"},
        {"read-back turned off", 17, false, MsgIcon::Information, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        // The options view's switch, kept in the user's options file by its
        // "Send to ECU", which starts the download.
        f.sBitBtn_options_F4Click();
        f.optionsView().CheckBox_read_back->setChecked(c.readBack);
        h.device().misstoredWord = c.misstoredWord;
        f.optionsView().AdvSpinEdit_RpmCan_Id->setValue(640);
        const auto before = controlWords(f);
        const int heldBefore = h.device().words[17];
        h.clearWire();
        f.optionsView().Button_ok_Options_menuClick();
        EXPECT_EQ(ReadReadBackOption(UserFiles::ForProgramIn(f.ProgramDirectory)), c.readBack);
        ASSERT_TRUE(h.runUntil([&] { return h.wire().contains("R") && Polling(h); }, 10000));
        h.run(500);
        const QStringList w = h.wire();
        const int r = w.indexOf("R");
        const QStringList pages{kPages[0], kPages[1], kPages[2], kPages[3]};
        if (c.readBack) {
            EXPECT_EQ(w.mid(r + 1, 5), QStringList{"D"} + pages) << w.join(" | ").toStdString();
        } else {
            EXPECT_FALSE(w.mid(r).contains(kPages[0]));
        }
        EXPECT_EQ(controlWords(f), before) << "the controls are left as they were";
        if (c.text.isEmpty()) {
            EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
        } else {
            ASSERT_EQ(h.boxes().shown().size(), 1) << h.boxes().texts().join('|').toStdString();
            EXPECT_EQ(h.boxes().shown()[0].icon, c.icon);
            EXPECT_EQ(h.boxes().shown()[0].text, c.text);
        }
        EXPECT_TRUE(Polling(h)) << "polling again after the read-back";
        // What was read back is kept as the newest backup of this controller.
        const std::vector<Backup> kept =
            BackupStore(BackupStore::DefaultFolder()).backupsOf(f.session().serialNumber());
        ASSERT_FALSE(kept.empty());
        QFile newest(kept.front().path);
        ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
        bool ok = false;
        SettingsWords words{};
        PutPageWords(words, 2, MapFilePage(newest.readAll(), 2, &ok));
        EXPECT_EQ(words[17], c.readBack ? h.device().words[17] : heldBefore);
    }
}

TEST(Download, AWordAnsweredNIsWrittenAgain)
{
    Harness h;
    StartUp(h);
    h.clearWire();
    h.form().transferMenu().sBitBtn_DownloadClick();
    ASSERT_TRUE(h.runUntil([&] { return writes(h).size() == 3; }));
    h.device().next(sim::Fault::WrongLetter); // the fourth word's answer
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 10000));
    QStringList w = writes(h);
    ASSERT_EQ(w.size(), 23);
    EXPECT_EQ(w[3], w[4]) << "the same word again, before the next";
    w.removeAt(4);
    QStringList expected;
    for (int a : {0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31})
        expected << QString("%1=%2").arg(a).arg(h.form().settings().settingsWord(a) & 0xFFFF);
    EXPECT_EQ(w, expected);
    EXPECT_EQ(h.form().session().link().commErrors(), 0);
}

TEST(Download, SpoiledAnswersSpreadOverItNeverAddUpToGivingUp)
{
    // Six words each lose their first answer, more than the link takes in a
    // row; every acknowledgement in between starts the count again, so the
    // download ends whole.
    for (const sim::Fault fault : {sim::Fault::WrongLetter, sim::Fault::DropAnswer}) {
        SCOPED_TRACE(fault == sim::Fault::WrongLetter ? "answered N" : "unanswered");
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        // The controller holds other words than those sent (words 6-15 are never written).
        for (int a : {0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31})
            h.device().words[a] = quint16(~f.settings().settingsWord(a));
        QList<int> spoiled{1, 4, 17, 20, 24, 29};
        h.port().onWrite = [&](const QByteArray& request) {
            if (request.size() == 6 && request[0] == 'C' && spoiled.removeOne(WordAt(request, 1)))
                h.device().next(fault);
        };
        h.clearWire();
        f.transferMenu().sBitBtn_DownloadClick();
        EXPECT_TRUE(h.runUntil([&] { return h.wire().contains("R") && Polling(h); }, 20000))
            << h.wire().join(" | ").toStdString();
        EXPECT_TRUE(spoiled.isEmpty());
        EXPECT_EQ(writes(h).size(), 22 + 6);
        EXPECT_EQ(writes(h).removeDuplicates(), 6);
        EXPECT_TRUE(f.IsOnline());
        EXPECT_EQ(controlWords(f), deviceWords(h.device()));
        EXPECT_EQ(h.boxes().texts(), QStringList{"Download verified: all 22 settings words match"});
    }
}

TEST(Download, FromTheOptionsViewWhileOnline)
{
    Harness h;
    StartUp(h);
    TForm1& f = h.form();
    h.run(10); // the last poll's answer is in
    f.sBitBtn_options_F4Click();
    f.optionsView().SpinEdit_Prime_puls_length->setValue(7);
    h.clearWire();
    f.optionsView().Button_ok_Options_menuClick();
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 10000));
    EXPECT_EQ(h.wire().first().left(2), "43") << "no connection sequence: " << h.wire().first().toStdString();
    EXPECT_EQ(writes(h).size(), 22);
    EXPECT_FALSE(h.wire().contains(kAccess));
    EXPECT_EQ(h.device().words[4] >> 8, 7);
}

TEST(Download, PartialDownloadIsReported)
{
    Harness h;
    StartUp(h);
    h.clearWire();
    h.form().transferMenu().sBitBtn_DownloadClick();
    ASSERT_TRUE(h.runUntil([&] { return writes(h).size() == 9; }));
    h.device().next(sim::Fault::Silent); // the ninth answer is already on its way
    h.run(5000);
    EXPECT_FALSE(h.form().IsOnline());
    ASSERT_EQ(h.boxes().shown().size(), 1) << h.boxes().texts().join('|').toStdString();
    const auto& box = h.boxes().shown()[0];
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_EQ(box.text, "Download is not completed !!!\r\r\n9 of the 22 settings words are written to the "
                        "ECU\r\r\nPlease download the settings again !!!");
}

TEST(Transfers, AtEachAccessLevel)
{
    const struct {
        int accessWord;
        bool pagesRead;
        bool dashboardVisible;
        bool polls;
    } cases[] = {
        {0x0001, true, true, true},
        {0x0005, true, true, true},   // readonly changes nothing on the PC
        {0x0009, false, true, true},  // dashboard only: shown and kept live
        {0x0010, false, false, false}, // no access
    };
    for (const auto& c : cases) {
        Harness::Options o;
        o.before = [&](Harness& h) { h.device().accessWord = quint16(c.accessWord); };
        Harness h(o);
        h.run(3000);
        SCOPED_TRACE(c.accessWord);
        EXPECT_EQ(h.wire().contains(kPages[0]), c.pagesRead);
        EXPECT_EQ(h.form().dashboardView().Panel_dashbord->isVisibleTo(&h.form()), c.dashboardVisible);
        EXPECT_EQ(h.wire().last() == "D", c.polls) << h.wire().last().toStdString();
        EXPECT_TRUE(h.form().ui.sBitBtn_options_F4->isEnabled());
        if (!c.pagesRead) {
            EXPECT_FALSE(h.form().ui.sBitBtn_openfile_F2->isEnabled());
        }
        // A download at a restricted level writes nothing.
        h.clearWire();
        h.form().transferMenu().sBitBtn_DownloadClick();
        h.run(3000);
        EXPECT_EQ(writes(h).isEmpty(), !c.pagesRead);
    }
}

TEST(Transfers, NewerControllerBoxes)
{
    {
        Harness::Options o;
        o.before = [](Harness& h) { h.device().controllerId = "QTXABA001"; };
        Harness h(o);
        h.run(3000);
        ASSERT_EQ(h.boxes().shown().size(), 1);
        EXPECT_EQ(h.boxes().shown()[0].text, "ECU is newer then the PC software\n\rplease download newer PC software");
        EXPECT_EQ(h.boxes().shown()[0].buttons, int(MsgOk));
        EXPECT_EQ(h.boxes().shown()[0].icon, MsgIcon::Information);
        EXPECT_FALSE(h.wire().contains(kPages[0])) << "the upload ends at the box";
    }
    for (int answer : {int(MsgCancel), int(MsgIgnore)}) {
        Harness h({"-O", "-C"});
        h.form().session().setSettingsIdentification("QTXABA001");
        h.boxes().answer(answer);
        h.form().transferMenu().sBitBtn_DownloadClick();
        ASSERT_EQ(h.boxes().shown().size(), 1);
        EXPECT_EQ(h.boxes().shown()[0].text, "ECU is newer then the PC software\n\rPlease download newer PC software");
        EXPECT_EQ(h.boxes().shown()[0].buttons, int(MsgCancel | MsgIgnore));
        h.device().controllerId = "QTXABA001";
        h.run(5000);
        EXPECT_EQ(writes(h).size(), answer == MsgIgnore ? 22 : 0);
    }
}

TEST(Transfers, FileMatchQuestion)
{
    for (int answer : {int(MsgCancel), int(MsgIgnore)}) {
        Harness h({"-O", "-C"});
        h.form().session().setSettingsIdentification("QTXBAC001"); // settings of another system
        h.device().controllerId = "QTXAAC001";
        h.boxes().answer(MsgIgnore); // the newer-software question of the download start
        h.boxes().answer(answer);
        h.form().transferMenu().sBitBtn_DownloadClick();
        h.run(5000);
        const QStringList texts = h.boxes().texts();
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(texts[1], "The file does not match the current system!!!\r\r\nFile version nr  : "
                            "QTXBAC001\r\r\nSystem version nr: QTXAAC001");
        EXPECT_EQ(h.boxes().shown()[1].buttons, int(MsgCancel | MsgIgnore));
        if (answer == MsgIgnore) {
            EXPECT_EQ(texts.value(2), "After downloading, upload data (System -> PC)\r\r\nand check all settings for "
                                      "correct values!!!");
            EXPECT_EQ(writes(h).size(), 22);
        } else {
            EXPECT_EQ(texts.size(), 2);
            EXPECT_TRUE(writes(h).isEmpty());
            EXPECT_TRUE(h.form().ui.sBitBtn_options_F4->isEnabled());
        }
    }
}

TEST(Lock, SendsLAndResumesPolling)
{
    Harness h;
    StartUp(h);
    h.clearWire();
    h.form().FormKeyDown(76, true);
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 2000));
    EXPECT_EQ(h.wire().first(), "L");
    EXPECT_TRUE(h.device().locked);
}

TEST(RoundTrip, EverySettingSurvivesImageMapFileAndController)
{
    Harness probe({"-O", "-C"});
    const SettingsRecord initial = probe.form().optionsView().ReadSettingsFromControls();
    const SettingsRecord sets[] = {
        initial,
        // upper limits
        recordWith({{0, 2}, {1, 99}, {2, 200}, {3, 100}, {4, 99}, {5, 100}, {6, 3}, {7, 2}, {8, 20}, {9, 100},
                    {10, 100}, {13, 2047}, {14, 15}, {15, 63}, {16, 16}, {17, 255}, {18, 63}, {19, 16}, {20, 255},
                    {21, 255}, {22, 2047}, {23, 15}, {24, 63}, {25, 16}, {26, 255}, {27, 63}, {28, 16}, {29, 255},
                    {30, 255}, {31, 2047}, {32, 15}, {33, 63}, {34, 16}, {35, 255}, {36, 63}, {37, 16}, {38, 255},
                    {39, 255}},
                   initial),
        // lower limits and mixed flags
        recordWith({{0, 1}, {1, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 1}, {6, 0}, {7, 1}, {8, 0}, {9, 0}, {10, 0},
                    {13, 1}, {14, 5}, {15, 0}, {16, 1}, {17, 1}, {18, 0}, {19, 1}, {20, 0}, {21, 0}, {22, 1},
                    {23, 10}, {24, 0}, {25, 1}, {26, 1}, {27, 0}, {28, 1}, {29, 0}, {30, 0}, {31, 1}, {32, 0},
                    {33, 0}, {34, 1}, {35, 1}, {36, 0}, {37, 1}, {38, 0}, {39, 0}},
                   initial),
    };
    int n = 0;
    for (const SettingsRecord& set : sets) {
        SCOPED_TRACE(n++);
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        applyRecord(f, set);
        ASSERT_EQ(f.optionsView().ReadSettingsFromControls(), set) << "controls hold the set";

        // through a map file
        h.nextFile = h.dir() + "roundtrip.Qtx";
        f.sBitBtn_savefile_F3Click();
        applyRecord(f, initial == set ? sets[1] : initial);
        f.sBitBtn_openfile_F2Click();
        EXPECT_EQ(f.optionsView().ReadSettingsFromControls(), set) << "through a map file";
        f.transferMenu().GroupBox_up_download_menu->setVisible(false);

        // through the controller
        h.boxes().clear();
        f.transferMenu().sBitBtn_DownloadClick();
        ASSERT_TRUE(h.runUntil([&] { return Polling(h) && !f.session().transfers().downloadRunning(); }, 10000));
        EXPECT_EQ(h.boxes().texts(), QStringList{"Download verified: all 22 settings words match"});
        h.boxes().clear();
        applyRecord(f, initial == set ? sets[1] : initial);
        f.transferMenu().sBitBtn_UploadClick();
        h.clearWire();
        ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 10000));
        EXPECT_EQ(f.optionsView().ReadSettingsFromControls(), set) << "through the controller";
        EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
    }
}

TEST(Transfers, FunctionKeysWaitForTheEndOfEveryTransfer)
{
    const struct {
        const char* start;
        std::function<void(TForm1&)> run;
        bool download;
    } cases[] = {
        {"ALT+S", [](TForm1& f) { f.FormKeyDown(83, true); }, false},
        {"ALT+P", [](TForm1& f) { f.FormKeyDown(80, true); }, true},
        {"Up-load on the power panel", [](TForm1& f) { f.ui.sBitBtn_Upload2->click(); }, false},
        {"Down-load on the power panel", [](TForm1& f) { f.ui.sBitBtn_Download2->click(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Harness h;
        StartUp(h);
        TForm1& f = h.form();
        ASSERT_EQ(h.functionKeys(), "11111");
        h.clearWire();
        c.run(f);
        ASSERT_TRUE(h.runUntil([&] { return c.download ? !writes(h).isEmpty() : h.wire().contains(kPages[0]); }));
        EXPECT_EQ(h.functionKeys(), "00000");
        // F2, F3, F4, F5 and F7 pressed now neither open a view nor cut into the transfer.
        for (int key : {113, 114, 115, 116, 118})
            f.FormKeyDown(key, false);
        for (QWidget* view : f.OverlayViews())
            EXPECT_FALSE(view->isVisibleTo(&f)) << view->objectName().toStdString();
        ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000)) << h.wire().join(" | ").toStdString();
        if (c.download) {
            EXPECT_EQ(writes(h).size(), 22);
            EXPECT_TRUE(h.wire().contains("R"));
        } else {
            for (const char* page : kPages)
                EXPECT_TRUE(h.wire().contains(page)) << page;
        }
        EXPECT_EQ(h.functionKeys(), "11111") << "enabled again at the end";
    }
}

TEST(Download, WritesWordsZeroToFiveAndSixteenOnWhateverThePageTableHolds)
{
    const QList<int> addresses{0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    for (bool fromOptionsView : {false, true}) {
        SCOPED_TRACE(fromOptionsView ? "then Send to ECU, the table still empty" : "-C, foreign map file, ALT+P");
        Harness h({"-O", "-C"});
        TForm1& f = h.form();
        // Only a QTX identification fills the page-start table.
        int pumpMax = 77;
        std::array<int, 32> words{};
        f.optionsView().SpinEdit_Pump_max->setValue(pumpMax);
        for (int n = 0; n < 32; ++n)
            words[n] = f.settings().settingsWord(n);
        h.nextFile = h.dir() + "foreign.Qtx";
        QFile file(h.nextFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BuildMapFile("ABCAAC001", words));
        file.close();
        f.sBitBtn_openfile_F2Click();
        ASSERT_EQ(f.session().link().pageStart(), (std::array<int, 6>{}));
        f.FormKeyDown(80, true);
        if (fromOptionsView) {
            // Downloaded and read back, the link polls on: the table is still empty.
            ASSERT_TRUE(h.runUntil(
                [&] {
                    return Polling(h) && !f.session().transfers().busy() &&
                           h.boxes().texts().contains("Download verified: all 22 settings words match");
                },
                10000))
                << h.wire().join(" | ").toStdString();
            ASSERT_EQ(f.session().link().pageStart(), (std::array<int, 6>{}));
            f.sBitBtn_options_F4Click();
            pumpMax = 78;
            f.optionsView().SpinEdit_Pump_max->setValue(pumpMax);
            h.clearWire();
            f.optionsView().Button_ok_Options_menuClick();
        }
        EXPECT_EQ(f.transferMenu().Gauge_up_down_loading->maximum(), 66);
        ASSERT_TRUE(h.runUntil([&] { return Polling(h) && !f.session().transfers().downloadRunning(); }, 10000))
            << h.wire().join(" | ").toStdString();
        QStringList expected;
        for (int a : addresses)
            expected << QString("%1=%2").arg(a).arg(f.settings().settingsWord(a) & 0xFFFF);
        EXPECT_EQ(writes(h), expected);
        EXPECT_EQ(h.device().words[2] & 0xFF, pumpMax);
    }
}

TEST(Download, TextTypedIntoAListIsNeitherSavedNorSent)
{
    const char* actions[] = {"F3", "Send to ECU", "ALT+P"};
    for (bool presetList : {false, true}) {
        for (const char* action : actions) {
            SCOPED_TRACE(std::string(presetList ? "preset list, " : "load input, ") + action);
            Harness h;
            StartUp(h);
            h.run(10);
            TForm1& f = h.form();
            f.sBitBtn_options_F4Click();
            (presetList ? f.optionsView().ComboBox_CAN_Msg_preset_values : f.optionsView().ComboBox_Load_input)->setEditText("PW");
            h.clearWire();
            h.nextFile = h.dir() + "typed.Qtx";
            if (QString(action) == "F3")
                f.sBitBtn_savefile_F3Click();
            else if (QString(action) == "Send to ECU")
                f.optionsView().Button_ok_Options_menuClick();
            else
                f.FormKeyDown(80, true);
            h.run(3000);
            EXPECT_EQ(h.boxes().texts(), QStringList{"Do not edit\r\nuse pulldown menu !!!"});
            EXPECT_TRUE(writes(h).isEmpty()) << h.wire().join(" | ").toStdString();
            EXPECT_FALSE(QFile::exists(h.nextFile));
            EXPECT_TRUE(f.optionsView().Panel_Options->isVisibleTo(&f)) << "left open to choose from the list";
            EXPECT_TRUE(Polling(h)) << "the link goes on as before";
        }
    }
}

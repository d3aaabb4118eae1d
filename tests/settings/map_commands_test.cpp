// SPDX-License-Identifier: GPL-3.0-or-later
// F2 and F3 against real files in a scratch program folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "harness/FileFaults.h"
#include "harness/Harness.h"
#include "widgets/Widgets.h"
#include "settings/MapFile.h"
#include "sim/Device.h"
#include "app/views/TransferMenu.h"
#include "app/views/OptionsView.h"

#include <functional>

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

int record(const QByteArray& file, int r) { return quint8(file[2 * r]) | (quint8(file[2 * r + 1]) << 8); }

// Settings within every range: the simulated controller's.
std::array<int, 32> ValidWords()
{
    std::array<int, 32> words{};
    const auto initial = sim::Device::initialWords();
    std::copy(initial.begin(), initial.end(), words.begin());
    return words;
}
} // namespace

TEST(MapFile, SavedBytesWithTheStartUpIdentification)
{
    Harness h({"-O", "-C"});
    h.form().optionsView().AdvSpinEdit_RpmCan_Id->setValue(2047);
    h.nextFile = h.dir() + "start.Qtx";
    h.form().sBitBtn_savefile_F3Click();
    const QByteArray file = readAll(h.nextFile);
    ASSERT_EQ(file.size(), 210);
    EXPECT_EQ(Hex(file.left(12)), "54 51 41 58 43 41 30 30 00 31 00 00");
    EXPECT_EQ(record(file, 6), 0x0000);
    EXPECT_EQ(record(file, 7), 0x6400);
    EXPECT_EQ(record(file, 8), 0x0064);
    for (int r = 12; r <= 21; ++r)
        EXPECT_EQ(record(file, r), 0) << r;
    EXPECT_EQ(Hex(file.mid(2 * 23, 2)), "FF 07") << "RPM identifier 2047 in record 23";
    for (int r = 38; r <= 104; ++r)
        EXPECT_EQ(record(file, r), 0) << r;
    EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
    EXPECT_EQ(h.form().settings().fileName(), h.nextFile);
}

TEST(MapFile, OpenLeavesTheProgramOfflineWithTheMenu)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.optionsView().SpinEdit_Pump_max->setValue(77);
    h.nextFile = h.dir() + "a.Qtx";
    f.sBitBtn_savefile_F3Click();
    f.optionsView().SpinEdit_Pump_max->setValue(50);
    f.sBitBtn_openfile_F2Click();
    EXPECT_EQ(f.optionsView().SpinEdit_Pump_max->value(), 77);
    EXPECT_FALSE(f.IsOnline());
    EXPECT_TRUE(f.transferMenu().GroupBox_up_download_menu->isVisibleTo(&f));
    EXPECT_TRUE(f.transferMenu().Button_stay_offline->isVisibleTo(&f));
    EXPECT_FALSE(f.transferMenu().Button_cancel_Up_download_menu->isVisibleTo(&f));
    EXPECT_FALSE(f.ui.sBitBtn_options_F4->isEnabled());
}

TEST(MapFile, AFileNamedOnTheCommandLineOpensAsF2OpensItInsteadOfTheUpload)
{
    // Saved by one run, opened by the next as a double click in the file
    // manager starts it.
    QByteArray saved;
    {
        Harness h({"-O", "-C"});
        h.form().optionsView().SpinEdit_Pump_max->setValue(77);
        h.nextFile = h.dir() + "a.Qtx";
        h.form().sBitBtn_savefile_F3Click();
        saved = readAll(h.nextFile);
        ASSERT_EQ(saved.size(), 210);
    }
    const struct {
        QByteArray file;
        QStringList boxes;
    } cases[] = {
        {saved, {}},
        {"QTX", {"Error on reading file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.size());
        QTemporaryDir files;
        writeAll(files.filePath("b.Qtx"), c.file);
        Harness::Options o;
        o.args = {"-O"}; // connecting at start, but for the file
        o.mapFile = files.filePath("b.Qtx");
        Harness h(o);
        h.run(2000);
        TForm1& f = h.form();
        EXPECT_EQ(h.wire(), QStringList{}) << "no upload over the file's settings";
        EXPECT_EQ(f.settings().fileName(), o.mapFile);
        EXPECT_EQ(h.boxes().texts(), c.boxes);
        if (c.boxes.isEmpty()) {
            EXPECT_EQ(f.optionsView().SpinEdit_Pump_max->value(), 77);
        }
        // Then the same question as after F2: download, or stay offline.
        EXPECT_FALSE(f.IsOnline());
        EXPECT_TRUE(f.transferMenu().GroupBox_up_download_menu->isVisibleTo(&f));
        EXPECT_TRUE(f.transferMenu().Button_stay_offline->isVisibleTo(&f));
        EXPECT_FALSE(f.transferMenu().Button_cancel_Up_download_menu->isVisibleTo(&f));
        EXPECT_FALSE(f.ui.sBitBtn_options_F4->isEnabled());
    }
}

TEST(MapFile, OpeningBadFiles)
{
    Harness probe({"-O", "-C"});
    probe.nextFile = probe.dir() + "good.Qtx";
    probe.form().optionsView().SpinEdit_Pump_max->setValue(77);           // page 1
    probe.form().optionsView().AdvSpinEdit_RpmCan_Id->setValue(500);      // page 2
    probe.form().optionsView().AdvSpinEdit_PumpCan_Id->setValue(600);     // page 4
    probe.form().sBitBtn_savefile_F3Click();
    const QByteArray good = readAll(probe.nextFile);
    ASSERT_EQ(good.size(), 210);
    QByteArray newer = good;
    newer[2] = 'B'; // position 4 of the identification (low byte of record 1)
    QByteArray foreign = good;
    foreign[1] = 'A'; // characters 1 to 3: "ABC", a product below "QTX"
    foreign[0] = 'B';
    foreign[3] = 'C';

    const struct {
        const char* name;
        QByteArray bytes; // empty: no file
        QStringList boxes;
        QString shown;
        int pumpMax, rpmId, pumpId;
    } cases[] = {
        {"missing", {}, {"Error on reading file"}, "QTXAAC001", 100, 1, 1},
        {"five records", good.left(10), {"Error on reading file"}, "QTXAAC001", 100, 1, 1},
        // Cut short after two pages: none of it is taken, rather than half.
        {"thirty records", good.left(60), {"Error on reading file"}, "QTXAAC001", 100, 1, 1},
        {"newer", newer,
         {"The file is newer then the PC software\n\rplease download newer PC software"}, "QTXBAC001", 100, 1, 1},
        {"other product", foreign,
         {"This version nr : ABCAAC001 with serialnumber : 000000\r\r\nis not supported by this software \r\r\nCall "
          "your software supplier for information !!!",
          "This software is for QTX motormanagement systems only\r\r\nCall your software supplier for the correct "
          "version !!!"},
         "ABCAAC001", 77, 500, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h({"-O", "-C"});
        TForm1& f = h.form();
        f.optionsView().SpinEdit_Pump_max->setValue(100);
        f.optionsView().AdvSpinEdit_RpmCan_Id->setValue(1);
        f.optionsView().AdvSpinEdit_PumpCan_Id->setValue(1);
        h.nextFile = h.dir() + "x.Qtx";
        if (!c.bytes.isEmpty())
            writeAll(h.nextFile, c.bytes);
        f.sBitBtn_openfile_F2Click();
        EXPECT_EQ(h.boxes().texts(), c.boxes);
        EXPECT_EQ(f.optionsView().StaticText_version_info->text(), c.shown);
        EXPECT_EQ(f.optionsView().SpinEdit_Pump_max->value(), c.pumpMax);
        EXPECT_EQ(f.optionsView().AdvSpinEdit_RpmCan_Id->value(), c.rpmId);
        EXPECT_EQ(f.optionsView().AdvSpinEdit_PumpCan_Id->value(), c.pumpId);
        EXPECT_FALSE(f.IsOnline());
        EXPECT_TRUE(f.transferMenu().GroupBox_up_download_menu->isVisibleTo(&f));
    }
}

TEST(MapFile, AFailedSaveKeepsTheEarlierFile)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    h.nextFile = h.dir() + "keep.Qtx";
    f.sBitBtn_savefile_F3Click();
    const QByteArray before = readAll(h.nextFile);
    ASSERT_EQ(before.size(), 210);
    // A save into a "folder" that is a regular file cannot succeed, as root too.
    writeAll(h.dir() + "notafolder", "x");
    h.nextFile = h.dir() + "notafolder/new.Qtx";
    f.sBitBtn_savefile_F3Click();
    EXPECT_EQ(h.boxes().texts(), QStringList{"Error on saving data"});
    EXPECT_EQ(readAll(h.dir() + "keep.Qtx"), before);
    QStringList files = QDir(h.dir()).entryList(QDir::Files);
    files.removeAll("Can_preset_QTX.mmu");
    EXPECT_EQ(files, (QStringList{"keep.Qtx", "notafolder"})) << "no temporary file is left behind";
}

TEST(MapFile, CancellingTheNewerQuestionWritesNothing)
{
    Harness h({"-O", "-C"});
    h.form().session().setSettingsIdentification("QTXBAC001");
    h.boxes().answer(MsgCancel);
    h.nextFile = h.dir() + "n.Qtx";
    h.form().sBitBtn_savefile_F3Click();
    EXPECT_FALSE(QFile::exists(h.nextFile));
    ASSERT_EQ(h.boxes().shown().size(), 1);
    EXPECT_EQ(h.boxes().shown()[0].text, "ECU is newer then the PC software\n\rplease download newer PC software");
    EXPECT_EQ(h.boxes().shown()[0].buttons, int(MsgCancel | MsgIgnore));
}

TEST(MapFile, CancelledDialogDoesNothing)
{
    Harness h({"-O", "-C"});
    h.form().SetOnlineState(true);
    h.nextFile.clear();
    h.form().sBitBtn_openfile_F2Click();
    h.form().sBitBtn_savefile_F3Click();
    EXPECT_TRUE(h.boxes().shown().isEmpty());
    EXPECT_TRUE(h.form().IsOnline());
}

TEST(MapFile, OpenReadsOnlyWhatTheFormatHolds)
{
    std::array<int, 32> words = ValidWords();
    words[2] = 20 * 256 + 77; // max pump current
    const QByteArray good = BuildMapFile("QTXAAC001", words);

    // `make` puts the file at the path; `opened`: its settings are taken,
    // as from the 210 bytes, after the box.
    const QString check = "\r\r\nCheck the settings before downloading !!!";
    const struct {
        const char* name;
        std::function<void(const QString& path)> make;
        QString box;
        bool opened;
    } cases[] = {
        {"210 bytes", [&](const QString& p) { writeAll(p, good); }, "", true},
        {"one byte long", [&](const QString& p) { writeAll(p, good + "x"); },
         "The file is 211 bytes long, not the 210 of a map file" + check, true},
        {"4 GiB, sparse",
         [&](const QString& p) {
             writeAll(p, good);
             QFile f(p);
             ASSERT_TRUE(f.resize(qint64(4) << 30));
         },
         "The file is 4294967296 bytes long, not the 210 of a map file" + check, true},
        {"only up to the settings", [&](const QString& p) { writeAll(p, good.left(76)); },
         "The file is 76 bytes long, not the 210 of a map file" + check, true},
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, "Error on reading file", false},
        {"/dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }, "Error on reading file",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h({"-O", "-C"});
        TForm1& f = h.form();
        h.nextFile = h.dir() + "x.Qtx";
        c.make(h.nextFile);
        f.sBitBtn_openfile_F2Click();
        EXPECT_EQ(h.boxes().texts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        EXPECT_EQ(f.optionsView().SpinEdit_Pump_max->value(), c.opened ? 77 : 100);
        EXPECT_TRUE(f.transferMenu().GroupBox_up_download_menu->isVisibleTo(&f));
    }

    // A FIFO that is never closed: the open must not wait for its end.
    Harness h({"-O", "-C"});
    h.nextFile = h.dir() + "fifo.Qtx";
    StuckFifo fifo(h.nextFile, good);
    ASSERT_TRUE(fifo.ok());
    h.form().sBitBtn_openfile_F2Click();
    EXPECT_EQ(h.boxes().texts(), QStringList{"Error on reading file"});
    EXPECT_EQ(h.form().optionsView().SpinEdit_Pump_max->value(), 100);
}

TEST(MapFile, ValuesNoListKnowsSurviveSaveAndDownload)
{
    // Values a newer controller or file may hold that the lists have no item
    // for; each shares its word with another setting.
    const struct {
        int word, value;
        QString outside; // what the window says of it when the file is opened
    } unlisted[] = {
        {0, 0x8028, "Load input : 128 (range 0...2)"},        // min pump current 40 %
        {3, 0x0203, "Prime puls : 3 (range 0...2)"},          // pump activate input 2
        {3, 0x0901, "Pump activate input : 9 (range 0...3)"}, // prime puls 1
        {16, 0xC800, ""},                                     // preset 200 of a list with fewer
    };
    for (const auto& u : unlisted) {
        SCOPED_TRACE(u.word);
        Harness h;
        ASSERT_TRUE(h.runUntil([&] { return h.wire().size() >= 2 && h.wire().last() == "D"; }, 5000));
        TForm1& f = h.form();
        std::array<int, 32> words{};
        for (int n = 0; n < 32; ++n)
            words[n] = f.settings().settingsWord(n);
        words[u.word] = u.value;
        const QByteArray original = BuildMapFile(f.session().settingsIdentification(), words);
        h.nextFile = h.dir() + "unlisted.Qtx";
        writeAll(h.nextFile, original);
        f.sBitBtn_openfile_F2Click();
        EXPECT_EQ(f.settings().settingsWord(u.word), u.value);
        EXPECT_EQ(h.boxes().texts(),
                  u.outside.isEmpty()
                      ? QStringList()
                      : QStringList{"Settings outside their range:\r\n" + u.outside +
                                    ", no item selected\r\r\nCheck the settings before downloading !!!"});
        h.boxes().clear();

        h.nextFile = h.dir() + "resaved.Qtx";
        f.sBitBtn_savefile_F3Click();
        EXPECT_EQ(readAll(h.nextFile).toHex(' '), original.toHex(' ')) << "byte for byte";

        f.transferMenu().GroupBox_up_download_menu->setVisible(false);
        f.transferMenu().sBitBtn_DownloadClick();
        ASSERT_TRUE(h.runUntil([&] { return !f.session().transfers().downloadRunning() && h.wire().last() == "D"; }, 10000));
        EXPECT_EQ(h.device().words[u.word], u.value);
        EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
    }

    // A choice made in the list counts, not the value it was given.
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    f.settings().putPage(1, QByteArray::fromHex("0000000000000203"));
    EXPECT_EQ(f.settings().settingsWord(3), 0x0203);
    f.optionsView().sComboBox_Prime_puls->setCurrentIndex(1);
    EXPECT_EQ(f.settings().settingsWord(3), 0x0201);
}

TEST(MapFile, SaveProposesTheLastFileSavedOnly)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    ASSERT_TRUE(QDir(h.dir()).mkdir("maps"));
    const QString customer = h.dir() + "maps/customer.Qtx";
    writeAll(customer, BuildMapFile("QTXAAC001", ValidWords()));
    auto proposal = [&] {
        h.nextFile.clear(); // the user cancels
        f.sBitBtn_savefile_F3Click();
        const auto c = h.fileChoices.last();
        return QStringList{c.save ? "save" : "open", c.folder, c.name};
    };

    h.nextFile = customer;
    f.sBitBtn_openfile_F2Click();
    EXPECT_EQ(proposal(), (QStringList{"save", h.dir(), "noname.Qtx"})) << "not the file just opened";

    h.nextFile = h.dir() + "a.Qtx";
    f.sBitBtn_savefile_F3Click();
    const QStringList savedA{"save", h.dir(), "a.Qtx"};
    EXPECT_EQ(proposal(), savedA);

    writeAll(h.dir() + "notafolder", "x");
    h.nextFile = h.dir() + "notafolder/b.Qtx";
    f.sBitBtn_savefile_F3Click();
    EXPECT_EQ(h.boxes().texts(), QStringList{"Error on saving data"});
    EXPECT_EQ(proposal(), savedA) << "not the file that failed";

    h.nextFile = customer;
    f.sBitBtn_openfile_F2Click();
    EXPECT_EQ(proposal(), savedA);

    h.nextFile = customer;
    f.sBitBtn_savefile_F3Click();
    EXPECT_EQ(proposal(), (QStringList{"save", h.dir() + "maps/", "customer.Qtx"}));
}

// The controls take such values only as far as their ranges go; the user
// must know what the file held.
TEST(MapFile, OpeningSaysWhichSettingsWereOutsideTheirRange)
{
    Harness h({"-O", "-C"});
    TForm1& f = h.form();
    std::array<int, 32> words{};
    for (int n = 0; n < 32; ++n)
        words[n] = f.settings().settingsWord(n);
    words[17] = 65535;          // RPM CAN Id
    words[1] = 100 * 256 + 255; // max pump current at 100 %, decrease 255 %
    words[0] = 7 * 256 + 10;    // load input 7, min pump current at 10 %
    words[28] = 0xF300 | (words[28] & 0xFF); // pump relay flags
    h.nextFile = h.dir() + "outside.Qtx";
    writeAll(h.nextFile, BuildMapFile("QTXAAC001", words));
    f.sBitBtn_openfile_F2Click();
    ASSERT_EQ(h.boxes().shown().size(), 1);
    EXPECT_EQ(h.boxes().shown()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(h.boxes().shown()[0].text, "Settings outside their range:\r\n"
                                         "Load input : 7 (range 0...2), no item selected\r\n"
                                         "pump current decrease : 255 (range 0...100), shown as 100\r\n"
                                         "RPM CAN Id: 65535 (range 1...2047), shown as 2047\r\n"
                                         "Pump relay Type, Byteorder, Mode, Mode Format: 243 (range 0...15), "
                                         "shown as 15\r\r\n"
                                         "Check the settings before downloading !!!");
    // Clamped as ever: what is shown is what a download would send.
    EXPECT_EQ(f.optionsView().SpinEdit_pump_current_decrease->value(), 100);
    EXPECT_EQ(f.optionsView().AdvSpinEdit_RpmCan_Id->value(), 2047);
    EXPECT_EQ(f.optionsView().SpinEdit_min_pump_current_at_loadinput->value(), 10);
    EXPECT_EQ(f.settings().settingsWord(28) >> 8, 15);
    EXPECT_TRUE(f.transferMenu().GroupBox_up_download_menu->isVisibleTo(&f));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The CAN preset file and applying a preset.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTableWidget>

#include <functional>
#include <memory>

#include "app/AuxWindows.h"
#include "harness/FileFaults.h"
#include "harness/Harness.h"
#include "widgets/Widgets.h"
#include "settings/PresetFile.h"
#include "app/views/OptionsView.h"

namespace {
// A title line and three presets; `d` separates the fields.
QByteArray presetFile(char d, const char* lineEnd = "\r\n")
{
    QStringList title{"Nr", "Name", "Note"};
    for (int i = 3; i < 39; ++i)
        title << QString("c%1").arg(i);
    auto block = [](const QString& id, const QString& type, const QString& order, const QString& mode, int start) {
        return QStringList{id, type, order, mode, QString::number(start), "16", "2", "Intel", "8", "4", "3", "0"};
    };
    QList<QStringList> rows{title};
    rows << (QStringList{"1", "First", "x"} + block("$100", "signed", "Motorola", "Signal", 0) +
             block("0x101", "Signed", "Intel", "M=", 8) + block("  +300", "unsigned", "Motorola", "Signal", 16));
    rows << (QStringList{"2", "Second", "\"quoted, with; both\""} + block("3000", "", "Motorola", "Signal", 24) +
             block("-5", "signed", "x", "Signal", 32) + block("7", "signed", "Motorola", "Signal", 40));
    rows << (QStringList{"3", "Bad", "y"} + block("12", "signed", "Motorola", "Signal", 0) +
             block("13", "signed", "Motorola", "Signal", 0).mid(0, 4) + QStringList{"4x", "9", "9", "Intel", "1", "1", "1", "1"} +
             block("14", "signed", "Motorola", "Signal", 0));
    QByteArray out;
    for (const QStringList& r : rows)
        out += r.join(QChar(d)).toLatin1() + lineEnd;
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(PresetFile, WholeNumbers)
{
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {{"12", 12}, {"  -7", -7}, {"+3", 3}, {"$1F", 31}, {"0x7ff", 2047}, {"-$10", -16},
                 {"", std::nullopt}, {"  ", std::nullopt}, {"1 2", std::nullopt}, {"12 ", std::nullopt},
                 {"0x", std::nullopt}, {"abc", std::nullopt}, {"99999999999", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseWholeNumber(c.text), c.value) << c.text;
}

TEST(PresetFile, DelimiterDetectionAndQuotes)
{
    EXPECT_EQ(DetectDelimiter("a;b;c", "1;2;3"), ';');
    EXPECT_EQ(DetectDelimiter("a,b;c", "1,2;3"), ',') << "earlier in the order on a tie";
    EXPECT_EQ(DetectDelimiter("a\tb\tc", "1\t2\t3"), '\t');
    EXPECT_EQ(DetectDelimiter("a|b", "1,2"), ',') << "none equal: comma";
    EXPECT_EQ(SplitDelimitedLine("a;\"b;c\";\"d\"\"e\";", ';'), (QStringList{"a", "b;c", "d\"e", ""}));
    EXPECT_EQ(ParsePresetFile(presetFile(';')), ParsePresetFile(presetFile(',')));
    EXPECT_EQ(ParsePresetFile(presetFile(',')).size(), 4);
}

TEST(Presets, ListAndApplyAtStartAndOnChange)
{
    for (char d : {';', ','}) {
        Harness::Options o;
        o.args = {"-O", "-C"};
        o.before = [&](Harness& h) {
            QFile::remove(h.dir() + "Can_preset_QTX.mmu");
            writeFile(h.dir() + "Can_preset_QTX.mmu", presetFile(d));
        };
        Harness h(o);
        TForm1& f = h.form();
        SCOPED_TRACE(d);
        EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
        ASSERT_EQ(f.optionsView().ComboBox_CAN_Msg_preset_values->count(), 3);
        EXPECT_EQ(f.optionsView().ComboBox_CAN_Msg_preset_values->itemText(1), "Second");
        // The first preset was applied at start.
        EXPECT_EQ(f.optionsView().AdvSpinEdit_RpmCan_Id->value(), 256);
        EXPECT_EQ(f.optionsView().sComboBox_RpmCan_flag_Type->currentIndex(), 1);
        EXPECT_EQ(f.optionsView().AdvSpinEdit_InjCan_Id->value(), 257);
        EXPECT_EQ(f.optionsView().sComboBox_InjCan_flag_Type->currentIndex(), 0) << "only \"signed\" selects Signed";
        EXPECT_EQ(f.optionsView().sComboBox_InjCan_flag_Mode->currentIndex(), 1);
        EXPECT_FALSE(f.optionsView().sDecimalSpinEdit_InjCan_Mode_Num->isHidden());
        EXPECT_EQ(f.optionsView().AdvSpinEdit_PumpCan_Id->value(), 300);
        EXPECT_EQ(f.optionsView().sDecimalSpinEdit_PumpCan_Startbit->value(), 16);
        EXPECT_EQ(f.optionsView().sComboBox_PumpCan_flag_Mode_Format->currentIndex(), 1);

        // Choosing the second: clamped identifier, byte order, negative id clamped.
        f.optionsView().ComboBox_CAN_Msg_preset_values->setCurrentIndex(1);
        f.optionsView().ComboBox_CAN_Msg_preset_valuesChange();
        EXPECT_EQ(f.optionsView().AdvSpinEdit_RpmCan_Id->value(), 2047);
        EXPECT_EQ(f.optionsView().sComboBox_RpmCan_flag_Type->currentIndex(), 0);
        EXPECT_EQ(f.optionsView().sComboBox_InjCan_flag_Format->currentIndex(), 1);
        EXPECT_EQ(f.optionsView().AdvSpinEdit_InjCan_Id->value(), 1);
        // Hand edit, then picking the preset again puts it back.
        f.optionsView().AdvSpinEdit_RpmCan_Id->setValue(5);
        f.optionsView().ComboBox_CAN_Msg_preset_valuesChange();
        EXPECT_EQ(f.optionsView().AdvSpinEdit_RpmCan_Id->value(), 2047);

        // A bad cell stops the preset at that field.
        f.optionsView().sDecimalSpinEdit_InjCan_Length->setValue(7);
        f.optionsView().ComboBox_CAN_Msg_preset_values->setCurrentIndex(2);
        f.optionsView().ComboBox_CAN_Msg_preset_valuesChange();
        EXPECT_EQ(h.boxes().texts(), QStringList{"'4x' is not a valid integer value"});
        EXPECT_EQ(f.optionsView().AdvSpinEdit_InjCan_Id->value(), 13) << "fields before the bad cell are applied";
        EXPECT_EQ(f.optionsView().sDecimalSpinEdit_InjCan_Length->value(), 7) << "fields after it keep their values";
        EXPECT_NE(f.optionsView().AdvSpinEdit_PumpCan_Id->value(), 14);
    }
}

TEST(Presets, GridEditsTakeEffectAndTypedTextIsRefused)
{
    Harness::Options o;
    o.args = {"-O", "-C", "-T"};
    o.before = [](Harness& h) {
        QFile::remove(h.dir() + "Can_preset_QTX.mmu");
        writeFile(h.dir() + "Can_preset_QTX.mmu", presetFile(';'));
    };
    Harness h(o);
    TForm1& f = h.form();
    QTableWidget* grid = f.aux_.form9->AdvStringGrid_XLS_data;
    EXPECT_EQ(grid->columnWidth(0), 30);
    EXPECT_EQ(grid->columnWidth(1), 200);
    EXPECT_EQ(grid->columnWidth(2), 100);
    EXPECT_EQ(grid->columnWidth(38), 50);
    grid->item(1, 3)->setText("1000");
    f.optionsView().ComboBox_CAN_Msg_preset_valuesChange();
    EXPECT_EQ(f.optionsView().AdvSpinEdit_RpmCan_Id->value(), 1000);
    f.optionsView().ComboBox_CAN_Msg_preset_values->setEditText("typed");
    f.optionsView().ComboBox_CAN_Msg_preset_valuesChange();
    EXPECT_EQ(h.boxes().texts(), QStringList{"Do not edit\r\nuse pulldown menu !!!"});
    EXPECT_EQ(f.optionsView().AdvSpinEdit_RpmCan_Id->value(), 1000);
}

TEST(Presets, MissingFile)
{
    Harness::Options o;
    o.args = {"-O", "-C"};
    o.before = [](Harness& h) { QFile::remove(h.dir() + "Can_preset_QTX.mmu"); };
    Harness h(o);
    EXPECT_EQ(h.boxes().texts(),
              (QStringList{"Error on reading file Can_preset_QTX.mmu", "'' is not a valid integer value"}));
    EXPECT_EQ(h.form().optionsView().ComboBox_CAN_Msg_preset_values->count(), 1);
}

// Every cell of the shipped presets must be taken as written: a number outside
// its control's range would be clamped silently, and a misspelt word ("motorola")
// silently selects the other list item.
TEST(Presets, ShippedPresetsAreSourcedAndWithinRanges)
{
    QFile file(QStringLiteral(QTX_DATA_DIR "/Can_preset_QTX.mmu"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = ParsePresetFile(file.readAll());
    ASSERT_EQ(rows.size(), 1 + 10) << "title line and the presets";

    const struct {
        int offset;
        int low, high;
    } numbers[] = {{0, 1, 2047}, {4, 0, 63}, {5, 1, 16}, {6, 1, 255}, {8, 0, 63}, {9, 1, 16}, {10, 0, 255}, {11, 0, 255}};
    const struct {
        int offset;
        QStringList words;
    } choices[] = {{1, {"signed", "unsigned"}}, {2, {"Motorola", "Intel"}}, {3, {"Signal", "M="}}, {7, {"Motorola", "Intel"}}};

    for (int r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        SCOPED_TRACE(row.value(1).toStdString());
        ASSERT_EQ(row.size(), 39);
        // The first preset is the template for a bus not listed; every other one cites its source.
        if (r == 1) {
            EXPECT_TRUE(row[1].startsWith("Generic"));
        } else {
            EXPECT_TRUE(row[2].contains("https://") || row[2].contains("http://")) << "no address in the notes";
        }
        for (int block : {3, 15, 27}) {
            SCOPED_TRACE(block);
            for (const auto& n : numbers) {
                const std::optional<int> v = ParseWholeNumber(row[block + n.offset]);
                ASSERT_TRUE(v.has_value()) << "'" << row[block + n.offset].toStdString() << "'";
                EXPECT_GE(*v, n.low) << "column " << block + n.offset;
                EXPECT_LE(*v, n.high) << "column " << block + n.offset;
            }
            for (const auto& c : choices) {
                EXPECT_TRUE(c.words.contains(row[block + c.offset])) << "'" << row[block + c.offset].toStdString() << "'";
            }
            // The value, and in mode M= the mode field, lie within the eight data bytes.
            EXPECT_LE(*ParseWholeNumber(row[block + 4]) + *ParseWholeNumber(row[block + 5]), 64);
            if (row[block + 3] == "M=") {
                EXPECT_LE(*ParseWholeNumber(row[block + 8]) + *ParseWholeNumber(row[block + 9]), 64);
            }
        }
    }
}

TEST(Presets, ShippedFileLoadsCleanly)
{
    Harness h({"-O", "-C"});
    EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
    EXPECT_GE(h.form().optionsView().ComboBox_CAN_Msg_preset_values->count(), 1);
    for (int i = 0; i < h.form().optionsView().ComboBox_CAN_Msg_preset_values->count(); ++i) {
        h.form().optionsView().ComboBox_CAN_Msg_preset_values->setCurrentIndex(i);
        h.form().optionsView().ComboBox_CAN_Msg_preset_valuesChange();
    }
    EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
}

TEST(Presets, AnyLineEndEndsALine)
{
    const QList<QStringList> rows = ParsePresetFile(presetFile(';'));
    for (const char* lineEnd : {"\n", "\r"}) {
        SCOPED_TRACE(QByteArray(lineEnd).toHex().toStdString());
        EXPECT_EQ(ParsePresetFile(presetFile(';', lineEnd)), rows);
        Harness::Options o;
        o.args = {"-O", "-C"};
        o.before = [&](Harness& h) {
            QFile::remove(h.dir() + "Can_preset_QTX.mmu");
            writeFile(h.dir() + "Can_preset_QTX.mmu", presetFile(';', lineEnd));
        };
        Harness h(o);
        EXPECT_TRUE(h.boxes().shown().isEmpty()) << h.boxes().texts().join('|').toStdString();
        ASSERT_EQ(h.form().optionsView().ComboBox_CAN_Msg_preset_values->count(), 3);
        EXPECT_EQ(h.form().optionsView().ComboBox_CAN_Msg_preset_values->itemText(2), "Bad");
        EXPECT_EQ(h.form().optionsView().AdvSpinEdit_RpmCan_Id->value(), 256) << "the first preset applied";
    }
}

TEST(Presets, OnlyAFileOfAPresetFilesSizeIsRead)
{
    constexpr qint64 kLimit = 1024 * 1024;
    QByteArray atLimit = presetFile(';');
    atLimit.replace("First;x", "First;x" + QByteArray(kLimit - atLimit.size(), ' '));
    ASSERT_EQ(atLimit.size(), kLimit);
    const QStringList refused{"Error on reading file Can_preset_QTX.mmu", "'' is not a valid integer value"};
    // `make` puts the preset file at the path; `loaded`: its three presets are listed.
    const struct {
        const char* name;
        std::function<void(const QString& path)> make;
        bool loaded;
    } cases[] = {
        {"1 MiB", [&](const QString& p) { writeFile(p, atLimit); }, true},
        {"1 MiB and a byte", [&](const QString& p) { writeFile(p, atLimit + "\n"); }, false},
        {"4 GiB, sparse",
         [&](const QString& p) {
             writeFile(p, presetFile(';'));
             QFile f(p);
             ASSERT_TRUE(f.resize(qint64(4) << 30));
         },
         false},
        {"/dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness::Options o;
        o.args = {"-O", "-C"};
        o.before = [&](Harness& h) {
            QFile::remove(h.dir() + "Can_preset_QTX.mmu");
            c.make(h.dir() + "Can_preset_QTX.mmu");
        };
        Harness h(o);
        EXPECT_EQ(h.boxes().texts(), c.loaded ? QStringList() : refused);
        EXPECT_EQ(h.form().optionsView().ComboBox_CAN_Msg_preset_values->count(), c.loaded ? 3 : 1);
    }

    // A FIFO that is never closed: start-up must not wait for its end.
    Harness::Options o;
    o.args = {"-O", "-C"};
    std::unique_ptr<StuckFifo> fifo;
    o.before = [&](Harness& h) {
        QFile::remove(h.dir() + "Can_preset_QTX.mmu");
        fifo = std::make_unique<StuckFifo>(h.dir() + "Can_preset_QTX.mmu", presetFile(';'));
        ASSERT_TRUE(fifo->ok());
    };
    Harness h(o);
    EXPECT_EQ(h.boxes().texts(), refused);
}

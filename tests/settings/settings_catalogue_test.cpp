// SPDX-License-Identifier: GPL-3.0-or-later
// The settings as the options view shows them, and the comparison of two
// settings sets in those terms.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QSpinBox>

#include <functional>
#include <map>
#include <ostream>

#include "app/views/OptionsView.h"
#include "widgets/Widgets.h"
#include "settings/SettingsCatalogue.h"
#include "harness/QtPrinting.h"
#include "harness/Records.h"


namespace {
const QString kNbsp(QChar(0x00A0));

// A set as a technician might have it: distinct values, identifiers in use.
struct Shown {
    QString label, first, second;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) { *os << (s.label + " | " + s.first + " | " + s.second).toStdString(); }

std::vector<Shown> shown(const std::vector<SettingComparison>& rows)
{
    std::vector<Shown> out;
    for (const SettingComparison& r : rows)
        out.push_back({r.label, r.first, r.second});
    return out;
}

// A change to the base set, made on the record or directly on the words.
struct Change {
    std::function<void(SettingsRecord&)> record = {};
    std::function<void(SettingsWords&)> words = {};
};

SettingsWords Changed(const Change& c)
{
    SettingsRecord r = WorkshopRecord();
    if (c.record)
        c.record(r);
    SettingsWords w = PackSettingsWords(r);
    if (c.words)
        c.words(w);
    return w;
}

// Label and unit the window puts beside a control, by its naming.
QString fieldOf(const QString& control)
{
    for (const char* prefix : {"sDecimalSpinEdit_", "AdvSpinEdit_", "sComboBox_", "ComboBox_", "SpinEdit_"}) {
        if (control.startsWith(QLatin1String(prefix)))
            return control.mid(int(qstrlen(prefix)));
    }
    return control;
}
} // namespace

TEST(SettingsCatalogue, EveryControlWithTheWindowsCaptionUnitAndItems)
{
    QWidget form;
    OptionsControls options;
    options.setupControls(&form);
    auto text = [&form](const QString& name) {
        auto* l = form.findChild<QLabel*>(name);
        return l ? std::optional<QString>(l->text()) : std::nullopt;
    };

    const QStringList presets = {QStringLiteral("Generic"), QStringLiteral("Other")};
    const std::vector<SettingInfo> catalogue = SettingsCatalogue(presets);
    QSet<int> covered;
    QSet<QString> labels;
    std::map<int, QSet<int>> flagBits;
    for (const SettingInfo& s : catalogue) {
        SCOPED_TRACE(s.control.toStdString());
        QWidget* control = form.findChild<QWidget*>(s.control);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(labels.contains(s.label)) << "labels tell the settings apart";
        labels.insert(s.label);
        covered.insert(s.slot);
        if (s.flagBit >= 0)
            flagBits[s.slot].insert(s.flagBit);

        const QString field = fieldOf(s.control);
        auto* group = qobject_cast<QGroupBox*>(control->parentWidget());
        const bool can = group && group->objectName().startsWith(QLatin1String("sGroupBox_"));
        if (field.endsWith(QLatin1String("_Mode_Num"))) {
            // No caption: it reads as the Mode list's "M=" followed by the number.
            auto* mode = form.findChild<QComboBox*>(QStringLiteral("sComboBox_") + field.chopped(9) +
                                                    QStringLiteral("_flag_Mode"));
            ASSERT_NE(mode, nullptr);
            EXPECT_EQ(s.label, group->title() + QLatin1Char(' ') + mode->itemText(1));
        } else {
            const std::optional<QString> caption = text(QStringLiteral("Label_") + field + QStringLiteral("_txt"));
            ASSERT_TRUE(caption.has_value());
            EXPECT_EQ(s.label, can ? group->title() + QLatin1Char(' ') + caption->chopped(2) : *caption);
        }
        const std::optional<QString> unit = field == QLatin1String("load_input_lost_reaction")
                                                ? text(QStringLiteral("sStickyLabel_load_input_lost_reaction"))
                                                : text(QStringLiteral("Label_") + field + QStringLiteral("_eenheid"));
        EXPECT_EQ(s.unit, unit.value_or(QString()));

        auto* list = qobject_cast<QComboBox*>(control);
        EXPECT_EQ(s.form == SettingForm::List, list != nullptr);
        EXPECT_EQ(s.form == SettingForm::CanId, qobject_cast<IntEdit*>(control) != nullptr);
        if (list && s.control != QLatin1String("ComboBox_CAN_Msg_preset_values")) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->itemText(i);
            EXPECT_EQ(s.items, items);
            EXPECT_EQ(std::pair(s.minimum, s.maximum), std::pair(0, int(items.size()) - 1));
        }
        // The range a file's value is judged by is the one its control takes.
        if (auto* spinBox = qobject_cast<QSpinBox*>(control)) {
            EXPECT_EQ(std::pair(s.minimum, s.maximum), std::pair(spinBox->minimum(), spinBox->maximum()));
        }
        if (auto* id = qobject_cast<IntEdit*>(control)) {
            EXPECT_EQ(std::pair(s.minimum, s.maximum), std::pair(id->minimum(), id->maximum()));
        }
        EXPECT_EQ(SettingRange(s.control), std::pair(s.minimum, s.maximum));
    }
    EXPECT_EQ(catalogue[kSlotCanPreset].items, presets);
    // Every slot but the reserved one; each flags byte as its four lists.
    EXPECT_EQ(covered.size(), 39);
    EXPECT_FALSE(covered.contains(kSlotReserved));
    EXPECT_EQ(flagBits.size(), 3u);
    for (const auto& [slot, bits] : flagBits)
        EXPECT_EQ(bits, (QSet<int>{0, 1, 2, 3})) << slot;
    EXPECT_EQ(catalogue.size(), 12u + 3 * 12);
}

TEST(SettingsCompare, ListsExactlyTheDifferingSettingsAsShown)
{
    const QStringList presets = {QStringLiteral("Generic"), QStringLiteral("EMU Black"), QStringLiteral("Megasquirt")};
    const struct {
        const char* name;
        Change change;
        std::vector<Shown> expected;
    } cases[] = {
        {"equal", {}, {}},
        {"one byte-sized setting",
         {[](SettingsRecord& r) { r[kSlotPumpMax] = 91; }},
         {{"max pump current :", "95 %", "91 %"}}},
        {"a unit of more words, a caption with a no-break space",
         {[](SettingsRecord& r) { r[kSlotPumpMin] = 99; }},
         {{"min pump current" + kNbsp + ":", "12 %" + kNbsp + " (stall protection)",
           "99 %" + kNbsp + " (stall protection)"}}},
        {"one CAN identifier",
         {[](SettingsRecord& r) { r[kSlotInjCan + kCanId] = 0x7FF; }},
         {{"Injection time CAN Id", "662 ($296)", "2047 ($7FF)"}}},
        {"one flag: one list of a CAN signal",
         {[](SettingsRecord& r) { r[kSlotPumpCan + kCanFlags] = PackCanFlags({.byteorder = 1}); }},
         {{"Pump relay Byteorder", "Motorola", "Intel"}}},
        {"two lists of one flags byte, in the window's order",
         {[](SettingsRecord& r) { r[kSlotRpmCan + kCanFlags] = PackCanFlags({.type = 1, .modeFormat = 1}); }},
         {{"RPM Type", "Unsigned", "Signed"}, {"RPM Mode Format", "Motorola", "Intel"}}},
        {"a list item",
         {[](SettingsRecord& r) { r[kSlotPrimePuls] = 0; }},
         {{"Prime puls :", "Powerup", "Enable pin"}}},
        {"a list value no item stands for shows the number",
         {[](SettingsRecord& r) { r[kSlotLoadInput] = 7; }},
         {{"Load input :", "CAN", "7"}}},
        {"the empty item shows its number",
         {[](SettingsRecord& r) { r[kSlotPumpActivateInput] = 3; }},
         {{"Pump activate input :", "CAN pump relay", "3"}}},
        {"a preset by its name, one beyond the list by its number",
         {[](SettingsRecord& r) { r[kSlotCanPreset] = 5; }},
         {{"Msg preset values :", "EMU Black", "5"}}},
        {"a flags byte above 15 shows in every list",
         {{}, [](SettingsWords& w) { w[18] = 0x10 * 256 + 16; }},
         {{"RPM Type", "Unsigned", "16"},
          {"RPM Byteorder", "Motorola", "16"},
          {"RPM Mode", "Signal", "16"},
          {"RPM Mode Format", "Motorola", "16"}}},
        {"an unselected list is the byte it becomes",
         {[](SettingsRecord& r) { r[kSlotLoadInput] = -1; }},
         {{"Load input :", "CAN", "255"}}},
        {"the mode number and Free, which the window never shows",
         {[](SettingsRecord& r) {
             r[kSlotInjCan + kCanModeNum] = 4;
             r[kSlotInjCan + kCanFree] = 9;
         }},
         {{"Injection time M=", "0", "4"}, {"Injection time Free", "0", "9"}}},
        {"reserved bytes and words hold no setting",
         {{},
          [](SettingsWords& w) {
              w[5] += 1;
              w[16] += 2;
              w[10] = 0x1234;
          }},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsWords before = PackSettingsWords(WorkshopRecord());
        const SettingsWords after = Changed(c.change);
        EXPECT_EQ(shown(SettingDifferences(before, after, presets)), c.expected);

        const std::vector<SettingComparison> all = CompareSettings(before, after, presets);
        ASSERT_EQ(all.size(), SettingsCatalogue().size());
        size_t differing = 0;
        for (const SettingComparison& row : all) {
            differing += row.differs;
            EXPECT_EQ(row.differs, row.first != row.second) << row.label.toStdString();
        }
        EXPECT_EQ(differing, c.expected.size());
    }
}

TEST(SettingsCompare, ReadBackComparesTheWrittenWords)
{
    const struct {
        const char* name;
        std::function<void(SettingsWords&)> readBack;
        std::vector<Shown> expected;
    } cases[] = {
        {"all equal", [](SettingsWords&) {}, {}},
        {"one word stored differently",
         [](SettingsWords& w) { w[17] ^= 1; },
         {{"RPM CAN Id", "653 ($28D)", "652 ($28C)"}}},
        {"the low byte of word 2", [](SettingsWords& w) { w[2] += 1; }, {{"max pump current :", "95 %", "96 %"}}},
        {"a reserved byte of a written word",
         [](SettingsWords& w) { w[5] |= 0x01; },
         {{"settings word 5", "$1E00", "$1E01"}}},
        {"a setting and the reserved byte of one word",
         [](SettingsWords& w) { w[16] = 0x0207; },
         {{"Msg preset values :", "1", "2"}, {"settings word 16", "$100", "$207"}}},
        {"words 6-15 are not written", [](SettingsWords& w) { w[6] = 0xFFFF; }, {}},
    };
    const SettingsWords sent = PackSettingsWords(WorkshopRecord());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsWords readBack = sent;
        c.readBack(readBack);
        EXPECT_EQ(shown(ReadBackDifferences(sent, readBack)), c.expected);
    }
}

TEST(SettingsCompare, DescribesEachDifferenceOnALine)
{
    SettingsRecord changed = WorkshopRecord();
    changed[kSlotPumpMax] = 91;
    changed[kSlotRpmCan + kCanId] = 0x300;
    const QStringList lines = DescribeDifferences(
        SettingDifferences(PackSettingsWords(WorkshopRecord()), PackSettingsWords(changed)), "sent", "read back");
    EXPECT_EQ(lines, (QStringList{"max pump current : sent 95 %, read back 91 %",
                                  "RPM CAN Id: sent 653 ($28D), read back 768 ($300)"}));
}

TEST(SettingsRange, NamesEverySettingOfAnImageOutsideItsRange)
{
    // Word 17 is the RPM CAN Id, 18 its flags and bitpos, 19 length and
    // factor; word 1 max pump current at and decrease, 0 load input and min
    // pump current at, 3 pump activate input and prime puls, 16 the preset.
    const struct {
        const char* name;
        std::function<void(SettingsWords&)> change;
        QStringList outside;
    } cases[] = {
        {"a technician's set", [](SettingsWords&) {}, {}},
        {"a CAN Id above 2047", [](SettingsWords& w) { w[17] = 65535; }, {"RPM CAN Id: 65535 (range 1...2047)"}},
        {"a CAN Id of 0", [](SettingsWords& w) { w[22] = 0; }, {"Injection time CAN Id: 0 (range 1...2047)"}},
        {"pump current decrease 255", [](SettingsWords& w) { w[1] = 90 * 256 + 255; },
         {"pump current decrease : 255 (range 0...100)"}},
        {"load input 7", [](SettingsWords& w) { w[0] = 7 * 256 + 10; }, {"Load input : 7 (range 0...2)"}},
        {"list indexes 0xF3", [](SettingsWords& w) { w[3] = 0xF3F3; },
         {"Pump activate input : 243 (range 0...3)", "Prime puls : 243 (range 0...2)"}},
        {"a flags byte 0xF3, once for its four lists", [](SettingsWords& w) { w[28] = 0xF310; },
         {"Pump relay Type, Byteorder, Mode, Mode Format: 243 (range 0...15)"}},
        {"length 0 and factor 0", [](SettingsWords& w) { w[24] = 0; },
         {"Injection time Length: 0 (range 1...16)", "Injection time Factor: 0 (range 1...255)"}},
        {"bitpos 64, max pump current at 201", [](SettingsWords& w) {
             w[18] = 64;
             w[1] = 201 * 256;
         },
         {"max pump current at : 201 (range 1...200)", "RPM Bitpos: 64 (range 0...63)"}},
        // Another PC's preset file may be longer; reserved bytes hold no setting.
        {"any preset index, any reserved byte", [](SettingsWords& w) {
             w[16] = 0xF3FF;
             w[5] |= 0xFF;
             w[9] = 0xFFFF;
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsWords words = PackSettingsWords(WorkshopRecord());
        c.change(words);
        QStringList outside;
        for (const SettingOutOfRange& o : SettingsOutOfRange(words))
            outside << DescribeOutOfRange(o);
        EXPECT_EQ(outside, c.outside);
    }
}

TEST(SettingsRange, EverySettingAtEitherEndOfItsRangeIsWithin)
{
    const std::vector<SettingInfo> catalogue = SettingsCatalogue();
    for (bool top : {false, true}) {
        SCOPED_TRACE(top ? "maximum" : "minimum");
        SettingsRecord r{};
        for (const SettingInfo& s : catalogue)
            r[s.slot] = s.flagBit >= 0 ? (top ? 15 : 0) : (top ? s.maximum : s.minimum);
        EXPECT_TRUE(SettingsOutOfRange(PackSettingsWords(r)).empty());
    }
    // A list's value no item stands for: the window keeps it unselected.
    SettingsRecord r = WorkshopRecord();
    r[kSlotPrimePuls] = 3;
    r[kSlotPumpMax] = 0;
    const std::vector<SettingOutOfRange> outside = SettingsOutOfRange(PackSettingsWords(r));
    ASSERT_EQ(outside.size(), 2u);
    EXPECT_FALSE(outside[0].list) << "max pump current : is clamped by its spin edit";
    EXPECT_TRUE(outside[1].list) << "Prime puls : keeps its value";
}

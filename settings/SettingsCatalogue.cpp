// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsCatalogue.h"

#include "platform/WholeNumber.h"

#include <array>
#include <set>

namespace {
const QString kNbsp(QChar(0x00A0));

SettingInfo number(const char* control, const QString& label, const QString& unit, int slot, int minimum,
                   int maximum)
{
    return {QString::fromLatin1(control), label, unit, SettingForm::Number, {}, slot, -1, minimum, maximum};
}

SettingInfo list(const char* control, const QString& label, const QStringList& items, int slot)
{
    return {QString::fromLatin1(control), label, {}, SettingForm::List, items, slot, -1, 0, int(items.size()) - 1};
}

void addCanSignal(std::vector<SettingInfo>& out, const QString& sig, const QString& title, int base,
                  bool longModeCaptions)
{
    const QStringList motorolaIntel = {QStringLiteral("Motorola"), QStringLiteral("Intel")};
    auto control = [&sig](const char* prefix, const char* suffix) {
        return QString::fromLatin1(prefix) + sig + QString::fromLatin1(suffix);
    };
    auto label = [&title](const QString& field) { return title + QLatin1Char(' ') + field; };
    auto add = [&](const QString& name, const QString& field, SettingForm form, const QStringList& items, int offset,
                   int flagBit, int minimum, int maximum) {
        out.push_back({name, label(field), {}, form, items, base + offset, flagBit, minimum, maximum});
    };
    auto flag = [&](const char* suffix, const char* field, const QStringList& items, int bit) {
        add(control("sComboBox_", suffix), QString::fromLatin1(field), SettingForm::List, items, kCanFlags, bit, 0, 1);
    };
    auto spin = [&](const char* suffix, const QString& field, int offset, int minimum, int maximum) {
        add(control("sDecimalSpinEdit_", suffix), field, SettingForm::Number, {}, offset, -1, minimum, maximum);
    };

    // A standard 11-bit identifier.
    add(control("AdvSpinEdit_", "_Id"), QStringLiteral("CAN Id"), SettingForm::CanId, {}, kCanId, -1, 1, 2047);
    flag("_flag_Type", "Type", {QStringLiteral("Unsigned"), QStringLiteral("Signed")}, 1);
    flag("_flag_Format", "Byteorder", motorolaIntel, 0);
    flag("_flag_Mode", "Mode", {QStringLiteral("Signal"), QStringLiteral("M=")}, 2);
    // The number has no caption: it stands right of the Mode list and reads "M=" 5.
    spin("_Mode_Num", QStringLiteral("M="), kCanModeNum, 0, 255);
    spin("_Startbit", QStringLiteral("Bitpos"), kCanStartbit, 0, 63);
    spin("_Length", QStringLiteral("Length"), kCanLength, 1, 16);
    spin("_Factor", QStringLiteral("Factor"), kCanFactor, 1, 255);
    flag("_flag_Mode_Format", "Mode Format", motorolaIntel, 3);
    spin("_Mode_Startbit", longModeCaptions ? QStringLiteral("Mode Startbit") : QStringLiteral("M Startbit"),
         kCanModeStartbit, 0, 63);
    spin("_Mode_Length", longModeCaptions ? QStringLiteral("Mode Length") : QStringLiteral("M Length"), kCanModeLength,
         1, 16);
    // Never visible in the window, yet stored and sent like every other byte.
    spin("_Free", QStringLiteral("Free"), kCanFree, 0, 255);
}

// The bits of each word that some setting occupies: word 5's and word 16's
// low bytes and words 6-15 hold none.
const std::array<int, kSettingsWords>& settingBits()
{
    static const std::array<int, kSettingsWords> bits = [] {
        std::array<int, kSettingsWords> b{};
        const SettingsRecord none = RecordFromWords(SettingsWords{});
        for (int n = 0; n < kSettingsWords; ++n) {
            for (int mask : {0xFF00, 0x00FF}) {
                SettingsWords probe{};
                probe[n] = mask;
                if (RecordFromWords(probe) != none)
                    b[n] |= mask;
            }
        }
        return b;
    }();
    return bits;
}

bool isWrittenWord(int n)
{
    for (int page = 1; page <= kSettingsPages; ++page) {
        if (n >= PageFirstWord(page) && n < PageFirstWord(page) + PageWordsWritten(page))
            return true;
    }
    return false;
}
} // namespace

std::vector<SettingInfo> SettingsCatalogue(const QStringList& presetNames)
{
    const QString loadInput = QStringLiteral("% load input");
    std::vector<SettingInfo> c = {
        list("ComboBox_Load_input", QStringLiteral("Load input :"),
             {QStringLiteral("PWM"), QStringLiteral("Injector"), QStringLiteral("CAN")}, kSlotLoadInput),
        number("SpinEdit_min_pump_current_at_loadinput", QStringLiteral("min pump current at :"), loadInput,
               kSlotMinPumpCurrentAtLoadInput, 0, 99),
        number("SpinEdit_max_pump_current_at_loadinput", QStringLiteral("max pump current at :"), loadInput,
               kSlotMaxPumpCurrentAtLoadInput, 1, 200),
        number("SpinEdit_pump_current_decrease", QStringLiteral("pump current decrease :"),
               QStringLiteral("% in 0,1 sec"), kSlotPumpCurrentDecrease, 0, 100),
        number("SpinEdit_Pump_min", QStringLiteral("min pump current") + kNbsp + QStringLiteral(":"),
               QStringLiteral("%") + kNbsp + QStringLiteral(" (stall protection)"), kSlotPumpMin, 0, 99),
        number("SpinEdit_Pump_max", QStringLiteral("max pump current :"), QStringLiteral("%"), kSlotPumpMax, 1, 100),
        list("sComboBox_Pump_activate_input", QStringLiteral("Pump activate input :"),
             {QStringLiteral("Enable pin low"), QStringLiteral("CAN pump relay"),
              QStringLiteral("Enable pin high (open)"), QString()},
             kSlotPumpActivateInput),
        list("sComboBox_Prime_puls", QStringLiteral("Prime puls :"),
             {QStringLiteral("Enable pin"), QStringLiteral("CAN pump relay"), QStringLiteral("Powerup")},
             kSlotPrimePuls),
        number("SpinEdit_Prime_puls_length", QStringLiteral("Prime puls length :"), QStringLiteral("sec"),
               kSlotPrimePulsLength, 0, 20),
        number("SpinEdit_Prime_puls_current", QStringLiteral("Prime puls current :"), QStringLiteral("%"),
               kSlotPrimePulsCurrent, 0, 100),
        number("SpinEdit_load_input_lost_reaction",
               QStringLiteral("load input lost signal") + kNbsp + QStringLiteral(":"), QStringLiteral("%"),
               kSlotLoadInputLostReaction, 0, 100),
        list("ComboBox_CAN_Msg_preset_values", QStringLiteral("Msg preset values :"), presetNames, kSlotCanPreset),
    };
    c.back().maximum = 255; // any preset index: another PC's preset file may be longer
    addCanSignal(c, QStringLiteral("RpmCan"), QStringLiteral("RPM"), kSlotRpmCan, true);
    addCanSignal(c, QStringLiteral("InjCan"), QStringLiteral("Injection time"), kSlotInjCan, false);
    addCanSignal(c, QStringLiteral("PumpCan"), QStringLiteral("Pump relay"), kSlotPumpCan, false);
    return c;
}

std::pair<int, int> SettingRange(const QString& control)
{
    static const std::vector<SettingInfo> catalogue = SettingsCatalogue();
    for (const SettingInfo& s : catalogue) {
        if (s.control == control)
            return {s.minimum, s.maximum};
    }
    return {0, 0};
}

int SettingValue(const SettingInfo& setting, const SettingsRecord& record)
{
    const int v = record[setting.slot];
    if (setting.flagBit < 0 || v < 0 || v > 15)
        return v;
    return (v >> setting.flagBit) & 1;
}

QString ShowSetting(const SettingInfo& setting, const SettingsRecord& record)
{
    const int v = SettingValue(setting, record);
    switch (setting.form) {
    case SettingForm::List:
        // The window shows an empty item as nothing; the number says more.
        if (v >= 0 && v < setting.items.size() && !setting.items[v].isEmpty())
            return setting.items[v];
        return QString::number(v);
    case SettingForm::CanId: return QStringLiteral("%1 (%2)").arg(v).arg(HexNumber(v));
    case SettingForm::Number: break;
    }
    return setting.unit.isEmpty() ? QString::number(v) : QString::number(v) + QLatin1Char(' ') + setting.unit;
}

std::vector<SettingComparison> CompareSettings(const SettingsWords& first, const SettingsWords& second,
                                               const QStringList& presetNames)
{
    const SettingsRecord a = RecordFromWords(first);
    const SettingsRecord b = RecordFromWords(second);
    std::vector<SettingComparison> rows;
    for (const SettingInfo& s : SettingsCatalogue(presetNames))
        rows.push_back({s.label, ShowSetting(s, a), ShowSetting(s, b), SettingValue(s, a) != SettingValue(s, b)});
    return rows;
}

std::vector<SettingComparison> SettingDifferences(const SettingsWords& first, const SettingsWords& second,
                                                  const QStringList& presetNames)
{
    std::vector<SettingComparison> rows = CompareSettings(first, second, presetNames);
    std::erase_if(rows, [](const SettingComparison& r) { return !r.differs; });
    return rows;
}

std::vector<SettingComparison> ReadBackDifferences(const SettingsWords& sent, const SettingsWords& readBack,
                                                   const QStringList& presetNames)
{
    std::vector<SettingComparison> rows = SettingDifferences(sent, readBack, presetNames);
    for (int n = 0; n < kSettingsWords; ++n) {
        const int reservedBits = 0xFFFF & ~settingBits()[n];
        if (isWrittenWord(n) && ((sent[n] ^ readBack[n]) & reservedBits) != 0)
            rows.push_back({QStringLiteral("settings word %1").arg(n), HexNumber(sent[n] & 0xFFFF),
                            HexNumber(readBack[n] & 0xFFFF), true});
    }
    return rows;
}

std::vector<SettingOutOfRange> SettingsOutOfRange(const SettingsWords& words)
{
    const SettingsRecord record = RecordFromWords(words);
    const std::vector<SettingInfo> catalogue = SettingsCatalogue();
    std::vector<SettingOutOfRange> out;
    std::set<int> flagsJudged;
    for (const SettingInfo& s : catalogue) {
        const int value = record[s.slot];
        if (s.flagBit < 0) {
            if (value < s.minimum || value > s.maximum)
                out.push_back({s.label, value, s.minimum, s.maximum, s.form == SettingForm::List});
            continue;
        }
        // A flags byte's four lists, judged once at the first of them: no
        // choice of items makes more than 15.
        if (!flagsJudged.insert(s.slot).second)
            continue;
        if (value > 15) {
            const QString group = s.label.left(s.label.lastIndexOf(QLatin1Char(' ')) + 1);
            QStringList lists;
            for (const SettingInfo& f : catalogue) {
                if (f.slot == s.slot)
                    lists << f.label.mid(group.size());
            }
            out.push_back({group + lists.join(QStringLiteral(", ")), value, 0, 15, false});
        }
    }
    return out;
}

namespace {
// "Label: " or, for the captions that end in " :" already, "Label : ".
QString labelled(const QString& label)
{
    return label.endsWith(QLatin1Char(':')) ? label + QLatin1Char(' ') : label + QStringLiteral(": ");
}
} // namespace

QString DescribeOutOfRange(const SettingOutOfRange& s)
{
    return QStringLiteral("%1%2 (range %3...%4)").arg(labelled(s.label)).arg(s.value).arg(s.minimum).arg(s.maximum);
}

QStringList DescribeDifferences(const std::vector<SettingComparison>& differences, const QString& firstCaption,
                                const QString& secondCaption)
{
    QStringList lines;
    for (const SettingComparison& d : differences)
        lines << QStringLiteral("%1%2 %3, %4 %5").arg(labelled(d.label), firstCaption, d.first, secondCaption, d.second);
    return lines;
}

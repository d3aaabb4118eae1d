// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every setting as the options view shows it (label, unit, list items, the
// range its control takes), and the comparison of two settings sets in those
// terms: for the compare view, the read-back after a download and the command
// line. The window's controls take their ranges from here. Pure functions.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "settings/SettingsImage.h"

enum class SettingForm {
    Number, // the number and the unit behind the control
    List,   // the list item; a value no item stands for as its number
    CanId,  // decimal, then hexadecimal as the preset file writes it
};

struct SettingInfo {
    QString control; // objectName of the window's control
    QString label;   // the caption, or for a CAN signal its group and field ("RPM CAN Id")
    QString unit;    // the label behind the control, or empty
    SettingForm form = SettingForm::Number;
    QStringList items; // the list's items (List)
    int slot = 0;      // in the SettingsRecord
    int flagBit = -1;  // a CAN signal's list: its bit of the flags byte
    // The values the control takes: a spin edit's range, a list's item
    // indexes. The preset list takes any byte: its items come from a file
    // that may differ from one PC to the next.
    int minimum = 0;
    int maximum = 0;
};

// In the window's order: the pump settings, the preset, then per CAN signal
// (RPM, injection time, pump relay) CAN Id, Type, Byteorder, Mode, the
// "M=" number, Bitpos, Length, Factor, Mode Format, mode startbit, mode
// length and Free. A flags byte is four lists on screen, so four entries;
// slot 12 (reserved) has none. The preset list's items are the presets the
// caller has loaded (its index shows as a number where none is given).
std::vector<SettingInfo> SettingsCatalogue(const QStringList& presetNames = {});

// The range of the setting whose control is named `control`; {0, 0} for no
// such setting.
std::pair<int, int> SettingRange(const QString& control);

// The setting's value in the record: a CAN list's item index from its flag
// bit; a flags byte above 15 (no combination of items stands for it) as
// that byte, so that it never compares equal to an item.
int SettingValue(const SettingInfo& setting, const SettingsRecord& record);
// That value as the window would show it, with the unit.
QString ShowSetting(const SettingInfo& setting, const SettingsRecord& record);

struct SettingComparison {
    QString label;
    QString first, second; // as shown, with units
    bool differs = false;
};

// Every setting of the two images, in catalogue order. Images, not records:
// they are what a map file stores and what the controller receives, so an
// unselected list (-1) compares as the byte it would become. Reserved words
// and bytes hold no setting and are not compared.
std::vector<SettingComparison> CompareSettings(const SettingsWords& first, const SettingsWords& second,
                                               const QStringList& presetNames = {});
// Only the settings that differ.
std::vector<SettingComparison> SettingDifferences(const SettingsWords& first, const SettingsWords& second,
                                                  const QStringList& presetNames = {});
// The read-back after a download: the settings in the 22 written words
// (0-5, 16-31) that differ, sent first; a written word whose reserved byte
// came back changed is listed as that word in hexadecimal, so that no
// difference goes unreported.
std::vector<SettingComparison> ReadBackDifferences(const SettingsWords& sent, const SettingsWords& readBack,
                                                   const QStringList& presetNames = {});

// A setting whose value in an image lies outside its range. A CAN signal's
// four lists are one flags byte (0 to 15), named by their group once.
struct SettingOutOfRange {
    QString label;
    int value = 0;
    int minimum = 0;
    int maximum = 0;
    bool list = false; // the window keeps the value with no item selected, rather than clamp it
};

// Every setting of the image outside its range, in catalogue order. Only
// settings are judged: reserved words and bytes hold none.
std::vector<SettingOutOfRange> SettingsOutOfRange(const SettingsWords& words);
// "RPM CAN Id: 65535 (range 1...2047)", the ranges as the controls' hints write them.
QString DescribeOutOfRange(const SettingOutOfRange& setting);

// One line per difference: "RPM CAN Id: sent 640 ($280), read back 641 ($281)".
QStringList DescribeDifferences(const std::vector<SettingComparison>& differences, const QString& firstCaption,
                                const QString& secondCaption);

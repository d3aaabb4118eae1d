// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a write would change in a controller: each setting whose value there
// differs from the value about to be written, named and shown as the
// window's controls show it (units, list items, CAN identifiers in decimal
// and hexadecimal). The write preview of both front ends and the record of
// each write are made from it. Pure functions.
#include <QString>
#include <QStringList>

#include <vector>

#include "settings/SettingsImage.h"

struct SettingChange {
    QString name;       // the control's caption, or the CAN signal's group and field
    QString controller; // the value the controller holds, as shown
    QString toWrite;    // the value about to be written, as shown
    bool operator==(const SettingChange&) const = default;
};

// In the options view's order; empty when the write would change nothing.
// The comparison is the read-back's after a download, so that the preview
// names exactly what the verification would name had the write not happened.
// `presetNames` lets the preset show by its name.
std::vector<SettingChange> ChangesBetween(const SettingsRecord& controller, const SettingsRecord& toWrite,
                                          const QStringList& presetNames = {});

// One line per change: "max pump current : controller 85 %, to write 86 %".
QStringList DescribeChanges(const std::vector<SettingChange>& changes);

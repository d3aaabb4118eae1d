// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsChanges.h"

#include "settings/SettingsCatalogue.h"

namespace {
const QString kController = QStringLiteral("controller");
const QString kToWrite = QStringLiteral("to write");
} // namespace

std::vector<SettingChange> ChangesBetween(const SettingsRecord& controller, const SettingsRecord& toWrite,
                                          const QStringList& presetNames)
{
    std::vector<SettingChange> changes;
    for (const SettingComparison& d :
         ReadBackDifferences(PackSettingsWords(controller), PackSettingsWords(toWrite), presetNames))
        changes.push_back({d.label, d.first, d.second});
    return changes;
}

QStringList DescribeChanges(const std::vector<SettingChange>& changes)
{
    std::vector<SettingComparison> rows;
    for (const SettingChange& c : changes)
        rows.push_back({c.name, c.controller, c.toWrite, true});
    return DescribeDifferences(rows, kController, kToWrite);
}

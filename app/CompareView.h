// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Two settings sets side by side ("On screen" beside a map file or the
// controller): every setting by its label with both values and units, the
// differing rows marked, and a switch to show only those.
#include <QStringList>
#include <QWidget>

#include "settings/SettingsImage.h"

class QCheckBox;
class QLabel;
class QTableWidget;

class CompareView : public QWidget {
    Q_OBJECT

public:
    enum Column { MarkColumn, SettingColumn, FirstColumn, SecondColumn };
    // Item data of a row's cells: whether the setting differs.
    static constexpr int DiffersRole = Qt::UserRole + 1;

    explicit CompareView(QWidget* parent = nullptr);

    // The preset names are the preset list's items, for the preset index.
    void setSettings(const SettingsWords& first, const QString& firstCaption, const SettingsWords& second,
                     const QString& secondCaption, const QStringList& presetNames = {});
    int differenceCount() const { return differences_; }

    QTableWidget* Table_compare;
    QCheckBox* CheckBox_only_differences; // "Only differences"
    QLabel* Label_compare_summary;        // "All settings are equal" or how many differ

private:
    void showOnlyDifferences(bool only);

    int differences_ = 0;
};

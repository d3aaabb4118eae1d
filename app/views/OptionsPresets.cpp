// SPDX-License-Identifier: GPL-3.0-or-later
// The CAN settings box's sources of signal definitions: the message presets,
// read once at start into the grid window, offered by name in the preset list
// and copied into the three definitions; and DBC files, from which one
// definition is filled and to which all three are written.
#include "app/views/OptionsView.h"
#include "platform/Files.h"
#include "settings/DbcSignals.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsHistory.h"
#include "widgets/SkinScaling.h"
#include "widgets/Widgets.h"
#include "settings/PresetFile.h"

#include <QComboBox>
#include <QSpinBox>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTableWidget>

#include <algorithm>

namespace {
constexpr int kColumns = 39;
} // namespace

void OptionsView::SetPresetColumnWidths()
{
    QTableWidget* grid = surroundings_.presetGrid();
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, ScaledLength(grid, c == 0 ? 30 : c == 1 ? 200 : c == 2 ? 100 : 50));
    // The titles row wraps each title in its column, three words at most
    // ("Rpm" over "Mode" over "Startbit"), where one line would cut them
    // all to "Rpm ...".
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (QTableWidgetItem* title = grid->item(0, c))
            title->setToolTip(title->text());
    }
    grid->setRowHeight(0, 3 * grid->verticalHeader()->defaultSectionSize());
}

void OptionsView::LoadPresetFile()
{
    const QByteArray bytes =
        ReadRegularFile(surroundings_.shippedFile(kPresetFileName), kPresetFileLimit + 1).value_or(QByteArray());
    if (bytes.isEmpty() || bytes.size() > kPresetFileLimit) {
        Box(MsgIcon::Error, QStringLiteral("Error on reading file Can_preset_QTX.mmu"));
        return; // the grid keeps what it had
    }
    const QList<QStringList> rows = ParsePresetFile(bytes);
    QTableWidget* grid = surroundings_.presetGrid();
    int columns = 0;
    for (const QStringList& r : rows)
        columns = qMax(columns, int(r.size()));
    grid->clear();
    grid->setRowCount(int(rows.size()));
    grid->setColumnCount(qMax(columns, kColumns));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    }
    SetPresetColumnWidths();
}

void OptionsView::FillPresetList()
{
    SetPresetColumnWidths();
    LoadPresetFile();
    QTableWidget* grid = surroundings_.presetGrid();
    ComboBox_CAN_Msg_preset_values->clear();
    for (int r = 1; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* item = grid->item(r, 1);
        ComboBox_CAN_Msg_preset_values->addItem(item ? item->text() : QString());
    }
    ComboBox_CAN_Msg_preset_values->setCurrentIndex(0);
    ApplyCanPreset();
}

void OptionsView::ApplyCanPreset()
{
    const int selected = SelectedIndex(ComboBox_CAN_Msg_preset_values);
    if (selected < 0)
        return;
    // One step with the choice of the preset in the list, which the list's
    // own edit has just taken; the next choice is a step of its own.
    const auto sealed = qScopeGuard([this] { history_.seal(); }); // after the step is recorded
    const SettingsHistory::Step step(history_,
                                     QStringLiteral("CAN preset ") + ComboBox_CAN_Msg_preset_values->currentText(),
                                     ComboBox_CAN_Msg_preset_values->objectName());
    QTableWidget* grid = surroundings_.presetGrid();
    const int row = selected + 1;
    auto cell = [&](int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    };
    // Slot offsets of one signal's settings in the order the cells fill them.
    for (int signal = 0; signal < 3; ++signal) {
        const int col = 3 + 12 * signal;
        const int base = kSlotRpmCan + 9 * signal;
        auto number = [&](int offset, int slotOffset) {
            const QString text = cell(col + offset);
            const std::optional<int> v = ParseWholeNumber(text);
            if (!v) {
                Box(MsgIcon::Error, QStringLiteral("'%1' is not a valid integer value").arg(text));
                return false;
            }
            settings_.setValue(base + slotOffset, *v);
            return true;
        };
        using CanList = SettingsDocument::CanList;
        auto list = [&](CanList which, int item) { settings_.setCanList(signal, which, item); };
        if (!number(0, kCanId))
            return;
        list(CanList::Type, cell(col + 1) == QStringLiteral("signed") ? 1 : 0);
        list(CanList::Byteorder, cell(col + 2) == QStringLiteral("Motorola") ? 0 : 1);
        list(CanList::Mode, cell(col + 3) == QStringLiteral("Signal") ? 0 : 1);
        if (!number(4, kCanStartbit) || !number(5, kCanLength) || !number(6, kCanFactor))
            return;
        list(CanList::ModeFormat, cell(col + 7) == QStringLiteral("Motorola") ? 0 : 1);
        if (!number(8, kCanModeStartbit) || !number(9, kCanModeLength) || !number(10, kCanModeNum) ||
            !number(11, kCanFree))
            return;
    }
}

void OptionsView::ComboBox_CAN_Msg_preset_valuesChange()
{
    if (SelectedIndex(ComboBox_CAN_Msg_preset_values) < 0) {
        Box(MsgIcon::Warning, QStringLiteral("Do not edit\r\nuse pulldown menu !!!"));
        return;
    }
    ApplyCanPreset();
}

// Leaving the list applies nothing: the signal definitions may hold what the
// controller or a file held, which the list's name does not.
void OptionsView::ComboBox_CAN_Msg_preset_valuesExit()
{
    if (SelectedIndex(ComboBox_CAN_Msg_preset_values) < 0)
        Box(MsgIcon::Warning, QStringLiteral("Do not edit\r\nuse pulldown menu !!!"));
}

QStringList OptionsView::PresetNames() const
{
    QStringList names;
    for (int i = 0; i < ComboBox_CAN_Msg_preset_values->count(); ++i)
        names << ComboBox_CAN_Msg_preset_values->itemText(i);
    return names;
}

void OptionsView::Button_Import_DBCClick()
{
    const QString path = surroundings_.chooseDbcFile(false, QString());
    if (path.isEmpty())
        return;
    QString error;
    const std::optional<DbcFile> file = ReadDbcFile(path, &error);
    if (!file) {
        Box(MsgIcon::Error, QStringLiteral("The DBC file could not be read:\r\n") + error);
        return;
    }
    if (file->messages.empty()) {
        QStringList why;
        for (const DbcProblem& p : file->problems)
            why << p.text();
        Box(MsgIcon::Error, QStringLiteral("The file holds no CAN messages") +
                                (why.isEmpty() ? QString() : QStringLiteral(":\r\n") + why.join(QStringLiteral("\r\n"))));
        return;
    }
    const std::optional<DbcSignalChoice> choice = surroundings_.chooseDbcSignal(*file);
    if (!choice)
        return;
    const SettingsHistory::Step step(history_,
                                     QStringLiteral("DBC signal %1.%2").arg(choice->message, choice->signal));
    const QStringList refusals = ImportDbcSignal(settings_, *file, choice->message, choice->signal,
                                                 kCanSignals[std::clamp(choice->definition, 0, 2)]);
    if (!refusals.isEmpty()) {
        Box(MsgIcon::Warning, QStringLiteral("%1.%2 cannot be taken:\r\n").arg(choice->message, choice->signal) +
                                  refusals.join(QStringLiteral("\r\n")));
    }
}

void OptionsView::Button_Export_DBCClick()
{
    const DbcExport exported = ExportDbc(settings_.record());
    if (!exported.refusals.isEmpty()) {
        Box(MsgIcon::Warning, QStringLiteral("The CAN settings cannot be written as a DBC file:\r\n") +
                                  exported.refusals.join(QStringLiteral("\r\n")));
        return;
    }
    const QString path = surroundings_.chooseDbcFile(true, QStringLiteral("QTX_CAN.dbc"));
    if (path.isEmpty())
        return;
    QString error;
    if (!WriteFileAtomically(path, exported.text, &error))
        Box(MsgIcon::Error, QStringLiteral("The DBC file could not be written:\r\n") + error);
}

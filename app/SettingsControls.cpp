// SPDX-License-Identifier: GPL-3.0-or-later
// The settings controls: the value a control shows is the setting. The record
// is a snapshot taken when the options view opens, for its Cancel.
#include "app/TForm1.h"
#include "widgets/ComboStyle.h"
#include "widgets/SkinScaling.h"
#include "widgets/Widgets.h"

#include <QComboBox>
#include <QSpinBox>
#include <QVariant>

namespace {
// A value that a list has no item for, as the controller or a map file gave it.
constexpr char kUnlistedValue[] = "unlistedValue";

// A list takes the index as it is; one beyond its items leaves no selection.
// The list keeps that value, so that saving or downloading gives back the
// byte that was read instead of -1, which would borrow from the other byte
// of the word.
void setList(QComboBox* c, int index)
{
    const bool listed = index >= 0 && index < c->count();
    c->setCurrentIndex(listed ? index : -1);
    c->setProperty(kUnlistedValue, listed || index < 0 ? QVariant() : QVariant(index));
}

// The list's setting: the selected item, else the unlisted value it was given
// (while nothing has been chosen or typed since), else -1.
int readList(const QComboBox* c)
{
    const int selected = SelectedIndex(c);
    if (selected >= 0)
        return selected;
    const QVariant unlisted = c->property(kUnlistedValue);
    if (c->currentIndex() < 0 && c->currentText().isEmpty() && unlisted.isValid())
        return unlisted.toInt();
    return -1;
}

// Pump settings in slot order 0..10: list, spin, spin, spin, spin, spin, list, list, spin, spin, spin.
QWidget* pumpControl(const MainWindowUi& ui, int slot)
{
    switch (slot) {
    case 0: return ui.ComboBox_Load_input;
    case 1: return ui.SpinEdit_min_pump_current_at_loadinput;
    case 2: return ui.SpinEdit_max_pump_current_at_loadinput;
    case 3: return ui.SpinEdit_pump_current_decrease;
    case 4: return ui.SpinEdit_Pump_min;
    case 5: return ui.SpinEdit_Pump_max;
    case 6: return ui.sComboBox_Pump_activate_input;
    case 7: return ui.sComboBox_Prime_puls;
    case 8: return ui.SpinEdit_Prime_puls_length;
    case 9: return ui.SpinEdit_Prime_puls_current;
    case 10: return ui.SpinEdit_load_input_lost_reaction;
    case 11: return ui.ComboBox_CAN_Msg_preset_values;
    default: return nullptr;
    }
}

int readControl(QWidget* w)
{
    if (auto* c = qobject_cast<QComboBox*>(w))
        return readList(c);
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    return 0;
}

void writeControl(QWidget* w, int value)
{
    if (auto* c = qobject_cast<QComboBox*>(w))
        setList(c, value);
    else if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(value);
}
} // namespace

SettingsRecord TForm1::ReadSettingsFromControls() const
{
    SettingsRecord r{};
    for (int slot = 0; slot <= kSlotCanPreset; ++slot)
        r[slot] = readControl(pumpControl(ui, slot));
    r[kSlotReserved] = 0;
    for (int signal = 0; signal < 3; ++signal) {
        const auto c = ui.canSignal(signal);
        const int base = kSlotRpmCan + 9 * signal;
        r[base + kCanId] = c.id->value();
        r[base + kCanFlags] = PackCanFlags(
            {SelectedIndex(c.type), SelectedIndex(c.byteorder), SelectedIndex(c.mode), SelectedIndex(c.modeFormat)});
        r[base + kCanStartbit] = c.startbit->value();
        r[base + kCanLength] = c.length->value();
        r[base + kCanFactor] = c.factor->value();
        r[base + kCanModeStartbit] = c.modeStartbit->value();
        r[base + kCanModeLength] = c.modeLength->value();
        r[base + kCanModeNum] = c.modeNum->value();
        r[base + kCanFree] = c.free->value();
    }
    return r;
}

void TForm1::WriteSettingSlot(int slot, int value)
{
    if (slot < kSlotReserved) {
        writeControl(pumpControl(ui, slot), value);
        return;
    }
    if (slot == kSlotReserved || slot >= kSlotPumpCan + 9)
        return;
    const int signal = (slot - kSlotRpmCan) / 9;
    const auto c = ui.canSignal(signal);
    switch ((slot - kSlotRpmCan) % 9) {
    case kCanId: c.id->setValue(value); break;
    case kCanFlags: {
        const CanFlags f = UnpackCanFlags(value);
        setList(c.modeFormat, f.modeFormat);
        setList(c.mode, f.mode);
        setList(c.type, f.type);
        setList(c.byteorder, f.byteorder);
        break;
    }
    case kCanStartbit: c.startbit->setValue(value); break;
    case kCanLength: c.length->setValue(value); break;
    case kCanFactor: c.factor->setValue(value); break;
    case kCanModeStartbit: c.modeStartbit->setValue(value); break;
    case kCanModeLength: c.modeLength->setValue(value); break;
    case kCanModeNum: c.modeNum->setValue(value); break;
    case kCanFree: c.free->setValue(value); break;
    default: break;
    }
}

void TForm1::CaptureSettings()
{
    Settings = ReadSettingsFromControls();
    Settings[kSlotReserved] = 0;
}

void TForm1::RestoreSettings()
{
    for (int slot = 0; slot < int(Settings.size()); ++slot) {
        if (slot != kSlotReserved)
            WriteSettingSlot(slot, Settings[slot]);
    }
}

void TForm1::ClearSettingsRecord() { Settings.fill(0); }

int TForm1::PackSettingsWord(int word) const { return ::PackSettingsWord(ReadSettingsFromControls(), word); }

void TForm1::ParseSettingsPage(int page, const QByteArray& bytes)
{
    for (const auto& [slot, value] : ::ParseSettingsPage(page, bytes))
        WriteSettingSlot(slot, value);
}

void TForm1::RefreshCanModeControls(int signal)
{
    const auto c = ui.canSignal(signal);
    const bool m = SelectedIndex(c.mode) == 1;
    QRect list = DesignedGeometry(c.mode);
    list.setWidth(m ? 50 : 97);
    PlaceDesigned(c.mode, list);
    SetDropDownButtonVisible(c.mode, !m);
    MoveDesigned(c.modeNum, {list.x() + list.width(), DesignedGeometry(c.modeNum).y()});
    c.modeNum->setVisible(m);
    c.modeFormat->setEnabled(m);
    c.modeStartbit->setEnabled(m);
    c.modeLength->setEnabled(m);
}

void TForm1::SetLostSignalEnabled(bool enabled)
{
    ui.SpinEdit_load_input_lost_reaction->setEnabled(enabled);
    ui.sStickyLabel_load_input_lost_reaction->setEnabled(enabled);
}

void TForm1::ComboBox_Load_inputChange()
{
    const int index = SelectedIndex(ui.ComboBox_Load_input);
    if (index < 0) {
        Box(MsgIcon::Warning, QStringLiteral("Do not edit\r\nuse pulldown menu !!!"));
        return;
    }
    SetLostSignalEnabled(index != 1);
}

bool TForm1::RefuseTypedListText()
{
    for (QComboBox* list : {ui.ComboBox_Load_input, ui.sComboBox_Pump_activate_input, ui.sComboBox_Prime_puls,
                            ui.ComboBox_CAN_Msg_preset_values}) {
        if (readList(list) < 0) {
            Box(MsgIcon::Warning, QStringLiteral("Do not edit\r\nuse pulldown menu !!!"));
            return true;
        }
    }
    return false;
}

void TForm1::sButton1Click()
{
    MoveDesigned(ui.GroupBox_CAN_settings, {19, 45});
    for (int signal = 0; signal < 3; ++signal)
        RefreshCanModeControls(signal);
    // The box stands in for the pump settings it is opened over, whose
    // title would show above its own.
    ui.GroupBox_Pump_settings->setVisible(false);
    ui.GroupBox_CAN_settings->setVisible(true);
}

void TForm1::Button_CAN_settings_OkClick()
{
    ui.GroupBox_CAN_settings->setVisible(false);
    ui.GroupBox_Pump_settings->setVisible(true);
}

void TForm1::CanModeMouseDown(int signal) { SetDropDownButtonVisible(ui.canSignal(signal).mode, true); }

void TForm1::CanModeChange(int signal) { RefreshCanModeControls(signal); }

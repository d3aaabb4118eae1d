// SPDX-License-Identifier: GPL-3.0-or-later
// The settings controls: each shows its setting of the settings document and
// edits it there.
#include "app/views/OptionsView.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsHistory.h"
#include "widgets/ComboStyle.h"
#include "widgets/SkinScaling.h"
#include "widgets/Widgets.h"

#include <QComboBox>
#include <QScopedValueRollback>
#include <QSpinBox>

#include <functional>

namespace {
// A list shows the item its setting stands for, or none when it has no item
// for it: the document keeps that value, so that saving or downloading gives
// back what was read.
void showList(QComboBox* c, int index) { c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1); }

// Pump settings in slot order 0..11: list, spin, spin, spin, spin, spin, list, list, spin, spin, spin, list.
QWidget* pumpControl(const OptionsControls& ui, int slot)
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

// A CAN signal's spin edits by their offset in the signal's slots; nullptr
// for the flags byte, which is four lists.
QWidget* canNumber(const OptionsControls::CanSignalControls& c, int offset)
{
    switch (offset) {
    case kCanId: return c.id;
    case kCanStartbit: return c.startbit;
    case kCanLength: return c.length;
    case kCanFactor: return c.factor;
    case kCanModeStartbit: return c.modeStartbit;
    case kCanModeLength: return c.modeLength;
    case kCanModeNum: return c.modeNum;
    case kCanFree: return c.free;
    default: return nullptr;
    }
}

using CanList = SettingsDocument::CanList;

QComboBox* canList(const OptionsControls::CanSignalControls& c, CanList list)
{
    switch (list) {
    case CanList::Type: return c.type;
    case CanList::Byteorder: return c.byteorder;
    case CanList::Mode: return c.mode;
    case CanList::ModeFormat: return c.modeFormat;
    }
    return nullptr;
}

constexpr CanList kCanLists[] = {CanList::Type, CanList::Byteorder, CanList::Mode, CanList::ModeFormat};
} // namespace

SettingsRecord OptionsView::ReadSettingsFromControls() const
{
    SettingsRecord r{};
    for (int slot = 0; slot <= kSlotCanPreset; ++slot) {
        QWidget* w = pumpControl(*this, slot);
        if (auto* s = qobject_cast<QSpinBox*>(w)) {
            r[slot] = s->value();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            const int selected = SelectedIndex(c);
            r[slot] = selected >= 0 ? selected : c->currentText().isEmpty() ? settings_.value(slot) : -1;
        }
    }
    for (int signal = 0; signal < 3; ++signal) {
        const auto c = canSignal(signal);
        const int base = kSlotRpmCan + kCanSignalSlots * signal;
        r[base + kCanId] = c.id->value();
        for (int offset = kCanStartbit; offset < kCanSignalSlots; ++offset)
            r[base + offset] = static_cast<QSpinBox*>(canNumber(c, offset))->value();
        r[base + kCanFlags] = PackCanFlags(
            {SelectedIndex(c.type), SelectedIndex(c.byteorder), SelectedIndex(c.mode), SelectedIndex(c.modeFormat)});
    }
    return r;
}

void OptionsView::BindSettingsControls()
{
    // The controls start as designed: that is the first document.
    settings_.setRecord(ReadSettingsFromControls());
    settings_.markKept();

    // An edit goes to the document; the document shows the result in every
    // control but the one being edited, whose text the user is still typing.
    auto edits = [this](QWidget* w, std::function<void(int)> edit) {
        // Each edit is a step of the history; the control's next edits
        // merge into it until the focus moves on.
        edit = [this, w, edit](int v) {
            const QScopedValueRollback source(editedControl_, w);
            const SettingsHistory::Step step(history_, QString(), w->objectName());
            edit(v);
        };
        if (auto* s = qobject_cast<QSpinBox*>(w)) {
            connect(s, &QSpinBox::valueChanged, this, [this, edit](int v) {
                if (!showingSettings_)
                    edit(v);
            });
        } else if (auto* e = qobject_cast<IntEdit*>(w)) {
            connect(e, &QLineEdit::textChanged, this, [this, e, edit] {
                if (!showingSettings_)
                    edit(e->value());
            });
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Text typed into a list is no setting until it names an item.
            auto chosen = [this, c, edit] {
                if (!showingSettings_ && SelectedIndex(c) >= 0)
                    edit(SelectedIndex(c));
            };
            connect(c, &QComboBox::currentIndexChanged, this, chosen);
            connect(c, &QComboBox::currentTextChanged, this, chosen);
        }
    };
    for (int slot = 0; slot <= kSlotCanPreset; ++slot)
        edits(pumpControl(*this, slot), [this, slot](int v) { settings_.setValue(slot, v); });
    for (int signal = 0; signal < 3; ++signal) {
        const auto c = canSignal(signal);
        const int base = kSlotRpmCan + kCanSignalSlots * signal;
        for (int offset = 0; offset < kCanSignalSlots; ++offset) {
            if (QWidget* number = canNumber(c, offset))
                edits(number, [this, slot = base + offset](int v) { settings_.setValue(slot, v); });
        }
        for (CanList list : kCanLists)
            edits(canList(c, list), [this, signal, list](int item) { settings_.setCanList(signal, list, item); });
    }
    connect(&settings_, &SettingsDocument::settingChanged, this, &OptionsView::ShowSetting);
    connect(&settings_, &SettingsDocument::recordChanged, this, &OptionsView::ShowSettings);
    connect(&settings_, &SettingsDocument::identificationChanged, this, &OptionsView::ShowIdentification);
}

void OptionsView::ShowSetting(int slot)
{
    const QScopedValueRollback quiet(showingSettings_, true);
    const int value = settings_.value(slot);
    if (slot < kSlotReserved) {
        QWidget* w = pumpControl(*this, slot);
        if (w == editedControl_)
            return;
        if (auto* c = qobject_cast<QComboBox*>(w))
            showList(c, value);
        else if (auto* s = qobject_cast<QSpinBox*>(w))
            s->setValue(value);
        return;
    }
    if (slot == kSlotReserved || slot >= kSlotPumpCan + kCanSignalSlots)
        return;
    const int signal = (slot - kSlotRpmCan) / kCanSignalSlots;
    const int offset = (slot - kSlotRpmCan) % kCanSignalSlots;
    const auto c = canSignal(signal);
    if (QWidget* number = canNumber(c, offset)) {
        if (number == editedControl_)
            return;
        if (number == c.id)
            c.id->setValue(value);
        else
            static_cast<QSpinBox*>(number)->setValue(value);
        return;
    }
    for (CanList list : kCanLists)
        showList(canList(c, list), settings_.canList(signal, list));
    RefreshCanModeControls(signal);
}

void OptionsView::ShowSettings()
{
    for (int slot = 0; slot < int(std::tuple_size_v<SettingsRecord>); ++slot)
        ShowSetting(slot);
}

void OptionsView::RefreshCanModeControls(int signal)
{
    const auto c = canSignal(signal);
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

void OptionsView::SetLostSignalEnabled(bool enabled)
{
    SpinEdit_load_input_lost_reaction->setEnabled(enabled);
    sStickyLabel_load_input_lost_reaction->setEnabled(enabled);
}

void OptionsView::ComboBox_Load_inputChange()
{
    const int index = SelectedIndex(ComboBox_Load_input);
    if (index < 0) {
        Box(MsgIcon::Warning, QStringLiteral("Do not edit\r\nuse pulldown menu !!!"));
        return;
    }
    SetLostSignalEnabled(index != 1);
}

bool OptionsView::RefuseTypedListText()
{
    for (QComboBox* list : {ComboBox_Load_input, sComboBox_Pump_activate_input, sComboBox_Prime_puls,
                            ComboBox_CAN_Msg_preset_values}) {
        if (SelectedIndex(list) < 0 && !list->currentText().isEmpty()) {
            Box(MsgIcon::Warning, QStringLiteral("Do not edit\r\nuse pulldown menu !!!"));
            return true;
        }
    }
    return false;
}

void OptionsView::sButton1Click()
{
    MoveDesigned(GroupBox_CAN_settings, {19, 45});
    for (int signal = 0; signal < 3; ++signal)
        RefreshCanModeControls(signal);
    // The box stands in for the pump settings it is opened over, whose
    // title would show above its own.
    GroupBox_Pump_settings->setVisible(false);
    GroupBox_CAN_settings->setVisible(true);
}

void OptionsView::Button_CAN_settings_OkClick()
{
    GroupBox_CAN_settings->setVisible(false);
    GroupBox_Pump_settings->setVisible(true);
}

void OptionsView::CanModeMouseDown(int signal) { SetDropDownButtonVisible(canSignal(signal).mode, true); }

void OptionsView::CanModeChange(int signal) { RefreshCanModeControls(signal); }

void OptionsView::ShowIdentification()
{
    StaticText_version_info->setText(QString::fromLatin1(settings_.identification()));
    StaticText_Serial_number->setText(settings_.serialNumber());
}

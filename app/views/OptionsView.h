// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options view (F4): the identification, the pump settings, the CAN
// settings box with the message presets and the DBC import and export,
// "Verify download", and the buttons that open the scaling group and the
// access levels. Its settings controls show the settings document and edit
// it; OK and Cancel take the edits or give them back; Undo and Redo step
// through the settings history.
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

#include "link/UserMessages.h"
#include "settings/SettingsImage.h"

class IntEdit;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;
class ScalingView;
class Session;
class SettingsDocument;
class SettingsHistory;
struct DbcFile;
struct WindowScale;

// The view's controls, as designed.
struct OptionsControls {
    QFrame* Panel_Options = nullptr;
    QLabel* Label_version_info_txt = nullptr;
    QLabel* StaticText_version_info = nullptr;
    QLabel* Label_Serial_number_txt = nullptr;
    QLabel* StaticText_Serial_number = nullptr;
    QPushButton* Button_Change_User_Access_level = nullptr;
    QPushButton* Button_Scaling = nullptr;
    QPushButton* Button_ok_Options_menu = nullptr;
    QPushButton* Button_Cancel_Options_menu = nullptr;
    // Take back and do again the last settings step; their hints name it.
    QPushButton* Button_Undo = nullptr;
    QPushButton* Button_Redo = nullptr;
    // Whether a download is read back and checked (the user's option).
    QCheckBox* CheckBox_read_back = nullptr;
    // Stands in the place of the pump settings at the restricted levels.
    QLabel* Label_settings_not_available = nullptr;

    // pump settings
    QGroupBox* GroupBox_Pump_settings = nullptr;
    QLabel* Label_Load_input_txt = nullptr;
    QComboBox* ComboBox_Load_input = nullptr;
    QLabel* AdvSmoothStatusIndicator1 = nullptr; // the "?" beside the load-input list
    QLabel* Label_min_pump_current_at_loadinput_txt = nullptr;
    QSpinBox* SpinEdit_min_pump_current_at_loadinput = nullptr;
    QLabel* Label_min_pump_current_at_loadinput_eenheid = nullptr;
    QLabel* Label_max_pump_current_at_loadinput_txt = nullptr;
    QSpinBox* SpinEdit_max_pump_current_at_loadinput = nullptr;
    QLabel* Label_max_pump_current_at_loadinput_eenheid = nullptr;
    QLabel* Label_pump_current_decrease_txt = nullptr;
    QSpinBox* SpinEdit_pump_current_decrease = nullptr;
    QLabel* Label_pump_current_decrease_eenheid = nullptr;
    QLabel* Label_Pump_min_txt = nullptr;
    QSpinBox* SpinEdit_Pump_min = nullptr;
    QLabel* Label_Pump_min_eenheid = nullptr;
    QLabel* Label_Pump_max_txt = nullptr;
    QSpinBox* SpinEdit_Pump_max = nullptr;
    QLabel* Label_Pump_max_eenheid = nullptr;
    QLabel* Label_Pump_activate_input_txt = nullptr;
    QComboBox* sComboBox_Pump_activate_input = nullptr;
    QLabel* Label_Prime_puls_txt = nullptr;
    QComboBox* sComboBox_Prime_puls = nullptr;
    QLabel* Label_Prime_puls_length_txt = nullptr;
    QSpinBox* SpinEdit_Prime_puls_length = nullptr;
    QLabel* Label_Prime_puls_length_eenheid = nullptr;
    QLabel* Label_Prime_puls_current_txt = nullptr;
    QSpinBox* SpinEdit_Prime_puls_current = nullptr;
    QLabel* Label_Prime_puls_current_eenheid = nullptr;
    QLabel* Label_load_input_lost_reaction_txt = nullptr;
    QSpinBox* SpinEdit_load_input_lost_reaction = nullptr;
    QLabel* sStickyLabel_load_input_lost_reaction = nullptr;
    QPushButton* sButton1 = nullptr; // opens the CAN settings box

    // CAN settings box
    QGroupBox* GroupBox_CAN_settings = nullptr;
    QLabel* Label_CAN_Msg_preset_values_txt = nullptr;
    QComboBox* ComboBox_CAN_Msg_preset_values = nullptr;
    QPushButton* Button_CAN_settings_Ok = nullptr;
    QPushButton* Button_Import_DBC = nullptr;
    QPushButton* Button_Export_DBC = nullptr;

    QGroupBox* sGroupBox_RpmCan = nullptr;
    QLabel* Label_RpmCan_Id_txt = nullptr;
    IntEdit* AdvSpinEdit_RpmCan_Id = nullptr;
    QLabel* Label_RpmCan_flag_Type_txt = nullptr;
    QComboBox* sComboBox_RpmCan_flag_Type = nullptr;
    QLabel* Label_RpmCan_flag_Format_txt = nullptr;
    QComboBox* sComboBox_RpmCan_flag_Format = nullptr;
    QLabel* Label_RpmCan_flag_Mode_txt = nullptr;
    QComboBox* sComboBox_RpmCan_flag_Mode = nullptr;
    QSpinBox* sDecimalSpinEdit_RpmCan_Mode_Num = nullptr;
    QLabel* Label_RpmCan_Startbit_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_RpmCan_Startbit = nullptr;
    QLabel* Label_RpmCan_Length_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_RpmCan_Length = nullptr;
    QLabel* Label_RpmCan_Factor_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_RpmCan_Factor = nullptr;
    QLabel* Label_RpmCan_flag_Mode_Format_txt = nullptr;
    QComboBox* sComboBox_RpmCan_flag_Mode_Format = nullptr;
    QLabel* Label_RpmCan_Mode_Startbit_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_RpmCan_Mode_Startbit = nullptr;
    QLabel* Label_RpmCan_Mode_Length_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_RpmCan_Mode_Length = nullptr;
    QLabel* Label_RpmCan_Free_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_RpmCan_Free = nullptr;

    QGroupBox* sGroupBox_InjCan = nullptr;
    QLabel* Label_InjCan_Id_txt = nullptr;
    IntEdit* AdvSpinEdit_InjCan_Id = nullptr;
    QLabel* Label_InjCan_flag_Type_txt = nullptr;
    QComboBox* sComboBox_InjCan_flag_Type = nullptr;
    QLabel* Label_InjCan_flag_Format_txt = nullptr;
    QComboBox* sComboBox_InjCan_flag_Format = nullptr;
    QLabel* Label_InjCan_flag_Mode_txt = nullptr;
    QComboBox* sComboBox_InjCan_flag_Mode = nullptr;
    QSpinBox* sDecimalSpinEdit_InjCan_Mode_Num = nullptr;
    QLabel* Label_InjCan_Startbit_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_InjCan_Startbit = nullptr;
    QLabel* Label_InjCan_Length_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_InjCan_Length = nullptr;
    QLabel* Label_InjCan_Factor_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_InjCan_Factor = nullptr;
    QLabel* Label_InjCan_flag_Mode_Format_txt = nullptr;
    QComboBox* sComboBox_InjCan_flag_Mode_Format = nullptr;
    QLabel* Label_InjCan_Mode_Startbit_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_InjCan_Mode_Startbit = nullptr;
    QLabel* Label_InjCan_Mode_Length_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_InjCan_Mode_Length = nullptr;
    QLabel* Label_InjCan_Free_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_InjCan_Free = nullptr;

    QGroupBox* sGroupBox_PumpCan = nullptr;
    QLabel* Label_PumpCan_Id_txt = nullptr;
    IntEdit* AdvSpinEdit_PumpCan_Id = nullptr;
    QLabel* Label_PumpCan_flag_Type_txt = nullptr;
    QComboBox* sComboBox_PumpCan_flag_Type = nullptr;
    QLabel* Label_PumpCan_flag_Format_txt = nullptr;
    QComboBox* sComboBox_PumpCan_flag_Format = nullptr;
    QLabel* Label_PumpCan_flag_Mode_txt = nullptr;
    QComboBox* sComboBox_PumpCan_flag_Mode = nullptr;
    QSpinBox* sDecimalSpinEdit_PumpCan_Mode_Num = nullptr;
    QLabel* Label_PumpCan_Startbit_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_PumpCan_Startbit = nullptr;
    QLabel* Label_PumpCan_Length_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_PumpCan_Length = nullptr;
    QLabel* Label_PumpCan_Factor_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_PumpCan_Factor = nullptr;
    QLabel* Label_PumpCan_flag_Mode_Format_txt = nullptr;
    QComboBox* sComboBox_PumpCan_flag_Mode_Format = nullptr;
    QLabel* Label_PumpCan_Mode_Startbit_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_PumpCan_Mode_Startbit = nullptr;
    QLabel* Label_PumpCan_Mode_Length_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_PumpCan_Mode_Length = nullptr;
    QLabel* Label_PumpCan_Free_txt = nullptr;
    QSpinBox* sDecimalSpinEdit_PumpCan_Free = nullptr;

    // The controls of one CAN signal definition, for code that treats the
    // three signals alike.
    struct CanSignalControls {
        QGroupBox* group;
        IntEdit* id;
        QComboBox* type;
        QComboBox* byteorder;
        QComboBox* mode;
        QSpinBox* startbit;
        QSpinBox* length;
        QSpinBox* factor;
        QComboBox* modeFormat;
        QSpinBox* modeStartbit;
        QSpinBox* modeLength;
        QSpinBox* modeNum;
        QSpinBox* free;
    };
    // 0 RPM, 1 injection time, 2 pump relay.
    CanSignalControls canSignal(int signal) const;

    // Builds the view on `form`, hidden.
    void setupControls(QWidget* form);

private:
    void setupPumpSettings();
    void setupCanSettings();
};

// A DBC file's signal chosen for one of the three definitions.
struct DbcSignalChoice {
    QString message;
    QString signal;
    int definition = 0; // 0 RPM, 1 injection time, 2 pump relay
};

// What the options view asks of the window around it.
struct OptionsSurroundings {
    UserMessages messages;
    // The preset grid window's table, which holds the presets read at start.
    std::function<QTableWidget*()> presetGrid;
    // Where a file shipped with the program is read from.
    std::function<QString(const QString& name)> shippedFile;
    // A DBC file to read (save false) or to write (save true), proposing
    // `defaultName`; empty when cancelled.
    std::function<QString(bool save, const QString& defaultName)> chooseDbcFile;
    // Which signal of `file` to fill which definition with; none when cancelled.
    std::function<std::optional<DbcSignalChoice>(const DbcFile& file)> chooseDbcSignal;
};

class OptionsView : public QObject, public OptionsControls {
    Q_OBJECT

public:
    // Builds the view on `form`, hidden, with its scaling group, and binds
    // its settings controls to `settings` (the controls' designed values
    // become the document's first settings); the user's edits, presets,
    // DBC imports and Cancel become steps of `history`.
    OptionsView(Session& session, SettingsDocument& settings, SettingsHistory& history,
                OptionsSurroundings surroundings, WindowScale scale, QWidget* form);

    ScalingView& scalingView() { return *scalingView_; }

    // F4: shows the pump settings where the access level lets them be read,
    // keeps the settings it opens with for Cancel.
    void open();
    void close();
    bool isOpen() const;
    // OK (and Cancel, Scaling, "Verify download") show while no other view
    // stands in the options view's place; what the access level allows.
    void ShowOptionsButtons(bool show);
    void UpdateOkCaption();
    void Button_ok_Options_menuClick();
    void Button_Cancel_Options_menuClick();
    void Button_ScalingClick();
    void Button_Change_User_Access_levelClick();
    // Undo and Redo (and Ctrl+Z, Ctrl+Y): the settings in the window only,
    // never while a transfer reads or writes them.
    void Button_UndoClick();
    void Button_RedoClick();

    // --- settings controls (app/views/OptionsSettings.cpp) ---
    // What the controls show: a list's setting where it has no item for it
    // (and nothing was typed), -1 for typed text.
    SettingsRecord ReadSettingsFromControls() const;
    void RefreshCanModeControls(int signal);
    void SetLostSignalEnabled(bool enabled);
    // Text typed into a list leaves it without a setting to send or save:
    // warns and returns true when any list holds such text.
    bool RefuseTypedListText();
    void ComboBox_Load_inputChange();
    void sButton1Click();
    void Button_CAN_settings_OkClick();
    // The three signals' Mode lists share one handler each for change and mouse-down.
    void CanModeChange(int signal);
    void CanModeMouseDown(int signal);
    void ShowIdentification();

    // --- CAN presets and DBC files (app/views/OptionsPresets.cpp) ---
    void SetPresetColumnWidths();
    void LoadPresetFile();
    void FillPresetList();
    void ApplyCanPreset();
    void ComboBox_CAN_Msg_preset_valuesChange();
    void ComboBox_CAN_Msg_preset_valuesExit();
    QStringList PresetNames() const;
    void Button_Import_DBCClick();
    void Button_Export_DBCClick();

signals:
    // OK took the edits: the window sends them when online, keeps the
    // "Verify download" choice and gives the function keys back.
    void accepted();
    // Cancel gave the edits back and closed the view.
    void cancelled();
    // The "?" beside the load-input list.
    void modeInformationRequested();
    // "Change User access level": the access view takes this one's place.
    void accessLevelsRequested();
    // The scaling group saved a scale and closed the view.
    void scalingSaved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectHandlers();
    void BindSettingsControls();
    void ShowSetting(int slot);
    void ShowSettings();
    void ShowUndoRedo();
    int Box(MsgIcon icon, const QString& text) { return surroundings_.messages.say(icon, text); }

    Session& session_;
    SettingsDocument& settings_;
    SettingsHistory& history_;
    OptionsSurroundings surroundings_;
    ScalingView* scalingView_ = nullptr;
    // Set while the controls are being set from the document: their change
    // signals are no edits.
    bool showingSettings_ = false;
    // The control whose edit the document is taking.
    QWidget* editedControl_ = nullptr;
    // The settings the view opened with, which Cancel gives back.
    SettingsRecord openedWith_{};
};

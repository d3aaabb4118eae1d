// SPDX-License-Identifier: GPL-3.0-or-later
// The designed main window: every control of the frame, the dashboard, the
// menus and the options view is there, named, of its kind, with its caption,
// hint, range, first value and visibility, and its text fits.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <optional>
#include <ostream>
#include <vector>

#include "app/MainWindowUi.h"
#include "app/views/TransferMenu.h"
#include "widgets/Fonts.h"
#include "harness/QtPrinting.h"
#include "app/views/DashboardView.h"
#include "app/views/OptionsView.h"

namespace {
// A no-break space, which several pump-setting captions contain between words and before the
// colon.
const QString kNbsp(QChar(0x00A0));

// The window's frame and the views on it, built as the window builds them.
struct Built {
    // The bare top-level widget that setupUi and each setupControls build into, so it becomes the
    // parent of every control listed below.
    QWidget form;
    // One object carries the frame's members and those of the dashboard, options and transfer-menu
    // controls, so each row can reach any control through a single ui.
    struct Ui : MainWindowUi, DashboardControls, OptionsControls, TransferMenuControls {
    } ui;
    // setupUi runs first so the frame's containers exist before each setupControls places its
    // controls into them.
    Built()
    {
        ui.setupUi(&form);
        // Qualified calls, because every base declares its own setupControls and an unqualified
        // call would be ambiguous.
        ui.DashboardControls::setupControls(&form);
        ui.OptionsControls::setupControls(&form);
        ui.TransferMenuControls::setupControls(&form);
    }
};

// Chooses the property a control shows as its caption by trying each known kind in turn; the first
// cast that succeeds wins, and any other kind yields an empty string.
QString captionOf(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    if (auto* p = qobject_cast<const GradientPanel*>(w))
        return p->captionText();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    return {};
}

// Minimum, maximum and starting value of a numeric control.
struct Range {
    int min, max, value;
};

// One designed control: the widget, its expected object name, exact class name and direct parent,
// plus the optional properties to check. A property left empty is not checked.
struct Row {
    QWidget* w;
    const char* name;
    const char* kind;
    QWidget* parent;
    std::optional<QString> text = {};
    std::optional<QString> hint = {};
    // Compared with the widget's own hidden flag, so a control stays false here even when an
    // ancestor such as Panel_Options is hidden.
    bool hidden = false;
    std::optional<QRect> geometry = {};
    std::optional<QPoint> pos = {};
    std::optional<Range> range = {};
    std::optional<QStringList> items = {};
    // Only read when items is set; the combo's editable flag must match it.
    bool editable = false; // checked with items
};

// Fills the pointer and the name from one member, so a row's name is the member's spelling; it
// needs a local called ui in scope.
#define C(member) .w = ui.member, .name = #member
// Reads the literal as UTF-8, which captions such as "°C" need.
QString s(const char* text) { return QString::fromUtf8(text); }

// Builds the rows for one CAN signal's group. Every control name is prefix + sig + suffix, for
// example "sComboBox_" + "RpmCan" + "_flag_Mode". longModeCaptions picks "Mode Startbit :" or "M
// Startbit :" for the two mode labels.
std::vector<Row> canRows(const OptionsControls& ui, int signal, const char* sig, const char* title,
                         bool longModeCaptions)
{
    const OptionsControls::CanSignalControls c = ui.canSignal(signal);
    QGroupBox* g = c.group;
    auto n = [sig](const char* prefix, const char* suffix) {
        // Row names are raw char pointers, so each built name is kept in a static deque whose
        // elements stay in place as later names are appended; the pointers therefore stay valid
        // after this call returns.
        static std::deque<QByteArray> keep; // names outlive the rows
        keep.push_back(QByteArray(prefix) + sig + suffix);
        return keep.back().constData();
    };
    // Labels are looked up by their built name inside the group; a missing label gives nullptr,
    // which the test then reports.
    auto lbl = [&](const char* suffix) { return g->findChild<QLabel*>(QString::fromLatin1(n("Label_", suffix))); };
    // One list shared by the byte-order and mode-format combos, which offer the same two choices.
    const QStringList mi{s("Motorola"), s("Intel")};
    // The group's row comes first, then each caption label followed by the control it names.
    return {
        {.w = g, .name = n("sGroupBox_", ""), .kind = "QGroupBox", .parent = ui.GroupBox_CAN_settings,
         .text = s(title)},
        {.w = lbl("_Id_txt"), .name = n("Label_", "_Id_txt"), .kind = "QLabel", .parent = g, .text = s("CAN Id :")},
        {.w = c.id, .name = n("AdvSpinEdit_", "_Id"), .kind = "IntEdit", .parent = g, .text = s("1"),
         .range = Range{1, 2047, 1}},
        {.w = lbl("_flag_Type_txt"), .name = n("Label_", "_flag_Type_txt"), .kind = "QLabel", .parent = g,
         .text = s("Type :")},
        {.w = c.type, .name = n("sComboBox_", "_flag_Type"), .kind = "QComboBox", .parent = g,
         .items = QStringList{s("Unsigned"), s("Signed")}},
        {.w = lbl("_flag_Format_txt"), .name = n("Label_", "_flag_Format_txt"), .kind = "QLabel", .parent = g,
         .text = s("Byteorder :")},
        {.w = c.byteorder, .name = n("sComboBox_", "_flag_Format"), .kind = "QComboBox", .parent = g, .items = mi},
        {.w = lbl("_flag_Mode_txt"), .name = n("Label_", "_flag_Mode_txt"), .kind = "QLabel", .parent = g,
         .text = s("Mode :")},
        {.w = c.mode, .name = n("sComboBox_", "_flag_Mode"), .kind = "QComboBox", .parent = g,
         .items = QStringList{s("Signal"), s("M=")}},
        {.w = c.modeNum, .name = n("sDecimalSpinEdit_", "_Mode_Num"), .kind = "QSpinBox", .parent = g,
         .hint = s("1...255"), .hidden = true, .range = Range{0, 255, 0}},
        {.w = lbl("_Startbit_txt"), .name = n("Label_", "_Startbit_txt"), .kind = "QLabel", .parent = g,
         .text = s("Bitpos :")},
        {.w = c.startbit, .name = n("sDecimalSpinEdit_", "_Startbit"), .kind = "QSpinBox", .parent = g,
         .hint = s("0...63"), .range = Range{0, 63, 0}},
        {.w = lbl("_Length_txt"), .name = n("Label_", "_Length_txt"), .kind = "QLabel", .parent = g,
         .text = s("Length :")},
        {.w = c.length, .name = n("sDecimalSpinEdit_", "_Length"), .kind = "QSpinBox", .parent = g,
         .hint = s("1...16"), .range = Range{1, 16, 1}},
        {.w = lbl("_Factor_txt"), .name = n("Label_", "_Factor_txt"), .kind = "QLabel", .parent = g,
         .text = s("Factor :")},
        {.w = c.factor, .name = n("sDecimalSpinEdit_", "_Factor"), .kind = "QSpinBox", .parent = g,
         .hint = s("1...255"), .range = Range{1, 255, 1}},
        {.w = lbl("_flag_Mode_Format_txt"), .name = n("Label_", "_flag_Mode_Format_txt"), .kind = "QLabel",
         .parent = g, .text = s("Mode Format :")},
        {.w = c.modeFormat, .name = n("sComboBox_", "_flag_Mode_Format"), .kind = "QComboBox", .parent = g,
         .items = mi},
        {.w = lbl("_Mode_Startbit_txt"), .name = n("Label_", "_Mode_Startbit_txt"), .kind = "QLabel", .parent = g,
         .text = longModeCaptions ? s("Mode Startbit :") : s("M Startbit :")},
        {.w = c.modeStartbit, .name = n("sDecimalSpinEdit_", "_Mode_Startbit"), .kind = "QSpinBox", .parent = g,
         .hint = s("0...63"), .range = Range{0, 63, 0}},
        {.w = lbl("_Mode_Length_txt"), .name = n("Label_", "_Mode_Length_txt"), .kind = "QLabel", .parent = g,
         .text = longModeCaptions ? s("Mode Length :") : s("M Length :")},
        {.w = c.modeLength, .name = n("sDecimalSpinEdit_", "_Mode_Length"), .kind = "QSpinBox", .parent = g,
         .hint = s("1...16"), .range = Range{1, 16, 1}},
        {.w = lbl("_Free_txt"), .name = n("Label_", "_Free_txt"), .kind = "QLabel", .parent = g, .text = s("Free :"),
         .hidden = true},
        {.w = c.free, .name = n("sDecimalSpinEdit_", "_Free"), .kind = "QSpinBox", .parent = g, .hint = s("1...255"),
         .hidden = true, .range = Range{0, 255, 0}},
    };
}

// Returns every designed control with its expected properties: the frame, dashboard, overlays and
// options view, then the three CAN groups. It also checks that canSignal returns the named
// members.
std::vector<Row> designedControls(Built& b)
{
    Built::Ui& ui = b.ui;
    QWidget* form = &b.form;
    QWidget* dash = ui.Panel_dashbord;
    QWidget* power = ui.Panel_power_to_system_was_interrupted;
    QWidget* menu = ui.GroupBox_up_download_menu;
    QWidget* options = ui.Panel_Options;
    QWidget* pump = ui.GroupBox_Pump_settings;
    QWidget* can = ui.GroupBox_CAN_settings;
    // Every function key is 53 × 35 and differs only in position.
    auto key = [](int x, int y) { return QRect(x, y, 53, 35); };
    // The tooltip shared by all four up- and download buttons.
    const QString transferHint = s("Toggle between Fuel/ignition");

    std::vector<Row> rows = {
        // function keys
        {C(sBitBtn_Help_F1), .kind = "QPushButton", .parent = form, .text = s("F1"), .hint = QString(),
         .geometry = key(713, 8)},
        {C(sBitBtn_openfile_F2), .kind = "QPushButton", .parent = form, .text = s("F2"), .hint = s("Open file"),
         .geometry = key(713, 50)},
        {C(sBitBtn_savefile_F3), .kind = "QPushButton", .parent = form, .text = s("F3"), .hint = s("Save file"),
         .geometry = key(713, 92)},
        {C(sBitBtn_options_F4), .kind = "QPushButton", .parent = form, .text = s("F4"), .hint = s("Settings"),
         .geometry = key(713, 134)},
        {C(sBitBtn_Pump_test_F5), .kind = "QPushButton", .parent = form, .text = s(" F5"), .hint = s("Pump test"),
         .geometry = key(712, 182)},
        {C(sBitBtn_up_download_F7), .kind = "QPushButton", .parent = form, .text = s("F7"),
         .hint = s("Up/Download & Lock"), .geometry = key(713, 257)},
        {C(sBitBtn_comport), .kind = "QPushButton", .parent = form, .text = s("com3"), .hint = s("Commport settings"),
         .geometry = key(713, 457)},
        {C(Label_comm_errors), .kind = "QLabel", .parent = form, .pos = QPoint(692, 496)},
        {C(Button_mmu_weergeven), .kind = "QPushButton", .parent = form, .text = s("mmu"), .hidden = true,
         .geometry = QRect(720, 416, 43, 25)},

        // dashboard
        {C(Panel_dashbord), .kind = "GradientPanel", .parent = form, .text = QString(),
         .geometry = QRect(9, 536, 756, 157)},
        {C(Label_Panel_dashboard_offline), .kind = "QLabel", .parent = dash, .text = s("Press F10 for online"),
         .hidden = true},
        {C(Panel_InputVoltage), .kind = "GradientPanel", .parent = dash, .text = s("Input voltage")},
        {C(Panel_PumpRPM), .kind = "GradientPanel", .parent = dash, .text = s("Pump RPM")},
        {C(Panel_DriverTemp), .kind = "GradientPanel", .parent = dash, .text = s("Driver temp.")},
        {C(Panel_InputPin_load), .kind = "GradientPanel", .parent = dash, .text = s("Input load")},
        {C(Panel_InputPin_Freq), .kind = "GradientPanel", .parent = dash, .text = s("Pump output")},
        {C(Panel_RpmCan), .kind = "GradientPanel", .parent = dash, .text = s("CAN RPM")},
        {C(Panel_InjCan), .kind = "GradientPanel", .parent = dash, .text = s("CAN Inj. time")},
        {C(Panel_inlettemp), .kind = "GradientPanel", .parent = dash, .hidden = true},
        {C(Label_InputVoltage_waarde), .kind = "GradientPanel", .parent = ui.Panel_InputVoltage, .text = s("0")},
        {C(Label_PumpRPM_waarde), .kind = "GradientPanel", .parent = ui.Panel_PumpRPM, .text = s("0")},
        {C(Label_DriverTemp_waarde), .kind = "GradientPanel", .parent = ui.Panel_DriverTemp, .text = s("0")},
        {C(Label_InputPin_load_waarde), .kind = "GradientPanel", .parent = ui.Panel_InputPin_load, .text = s("0")},
        {C(Label_InputPin_Freq_waarde), .kind = "GradientPanel", .parent = ui.Panel_InputPin_Freq, .text = s("0")},
        {C(Label_RpmCan_waarde), .kind = "GradientPanel", .parent = ui.Panel_RpmCan, .text = s("0")},
        {C(Label_InjCan_waarde), .kind = "GradientPanel", .parent = ui.Panel_InjCan, .text = s("0")},
        {C(Label_inlettemp_waarde), .kind = "GradientPanel", .parent = ui.Panel_inlettemp, .text = s("0")},
        {C(Label_InputVoltage_eenheid), .kind = "QLabel", .parent = ui.Panel_InputVoltage, .text = s("V")},
        {C(Label_PumpRPM_eenheid), .kind = "QLabel", .parent = ui.Panel_PumpRPM, .text = s("RPM")},
        {C(Label_DriverTemp_eenheid), .kind = "QLabel", .parent = ui.Panel_DriverTemp, .text = s("°C")},
        {C(Label_InputPin_load_eenheid), .kind = "QLabel", .parent = ui.Panel_InputPin_load, .text = s("%")},
        {C(Label_InputPin_Freq_eenheid), .kind = "QLabel", .parent = ui.Panel_InputPin_Freq, .text = s("%")},
        {C(Label_RpmCan_eenheid), .kind = "QLabel", .parent = ui.Panel_RpmCan, .text = s("RPM")},
        {C(Label_InjCan_eenheid), .kind = "QLabel", .parent = ui.Panel_InjCan, .text = s("ms")},
        {C(Panel_Enable_pin_active_Led), .kind = "GradientPanel", .parent = dash},
        {C(Panel_Fuel_pump_led), .kind = "GradientPanel", .parent = dash},
        {C(Panel_diagnostic_Led), .kind = "GradientPanel", .parent = dash},
        {C(Label_Enable_pin_active_Led_txt1), .kind = "QLabel", .parent = dash, .text = s("Enable")},
        {C(Label_Enable_pin_active_Led_txt2), .kind = "QLabel", .parent = dash, .text = s("pin")},
        {C(Label_Fuel_pump_led_text_1), .kind = "QLabel", .parent = dash, .text = s("Pump")},
        {C(Label_Fuel_pump_led_text_2), .kind = "QLabel", .parent = dash, .text = s("on")},
        {C(Label_diagnostic_Led_txt1), .kind = "QLabel", .parent = dash, .text = s("Error")},
        {C(Label_diagnostic_Led_txt2), .kind = "QLabel", .parent = dash, .text = s(".")},

        // power-interruption panel
        {C(Panel_power_to_system_was_interrupted), .kind = "QFrame", .parent = form, .hidden = true,
         .pos = QPoint(216, 144)},
        {C(Label_power_to_the_system), .kind = "QLabel", .parent = power, .text = s("Power to the System")},
        {C(Label_was_interruped), .kind = "QLabel", .parent = power, .text = s("was interruped !!!")},
        {C(Label_see_manual), .kind = "QLabel", .parent = power, .text = s("(see manual)")},
        {C(Label_Upload2_txt), .kind = "QLabel", .parent = power, .text = s("Up-load :")},
        {C(sBitBtn_Upload2), .kind = "QPushButton", .parent = power, .hint = transferHint},
        {C(Label_Download2_txt), .kind = "QLabel", .parent = power, .text = s("Down-load :")},
        {C(sBitBtn_Download2), .kind = "QPushButton", .parent = power, .hint = transferHint},

        // Up/Down load menu
        {C(GroupBox_up_download_menu), .kind = "QGroupBox", .parent = form, .text = s("Up / Down load"),
         .hidden = true, .pos = QPoint(204, 121)},
        {C(Label_Upload_txt), .kind = "QLabel", .parent = menu, .text = s("Up-load :")},
        {C(sBitBtn_Upload), .kind = "QPushButton", .parent = menu, .hint = transferHint},
        {C(Label_Download_txt), .kind = "QLabel", .parent = menu, .text = s("Down-load :")},
        {C(sBitBtn_Download), .kind = "QPushButton", .parent = menu, .hint = transferHint},
        {C(Label_program_is_text), .kind = "QLabel", .parent = menu, .text = s("Lock Program in System:"),
         .hidden = true},
        {C(SpeedButton_lock_unlock), .kind = "QToolButton", .parent = menu, .text = s("&Lock"), .hidden = true},
        {C(Button_stay_offline), .kind = "QPushButton", .parent = menu, .text = s("Stay &Offline")},
        {C(Button_cancel_Up_download_menu), .kind = "QPushButton", .parent = menu, .text = s("&Cancel")},

        // progress
        {C(GroupBox_gauge_up_down_loading), .kind = "QGroupBox", .parent = form, .text = s("Up_loading"),
         .hidden = true, .pos = QPoint(104, 426)},
        {C(Gauge_up_down_loading), .kind = "ProgressGauge", .parent = ui.GroupBox_gauge_up_down_loading},

        // options view
        {C(Panel_Options), .kind = "QFrame", .parent = form, .hidden = true, .pos = QPoint(5, 0)},
        {C(StaticText_version_info), .kind = "QLabel", .parent = options},
        {C(StaticText_Serial_number), .kind = "QLabel", .parent = options, .text = s("000000")},
        {C(Button_Change_User_Access_level), .kind = "QPushButton", .parent = options,
         .text = s("Change User access level")},
        {C(Button_Scaling), .kind = "QPushButton", .parent = options, .text = s("Scaling")},
        {C(Button_ok_Options_menu), .kind = "QPushButton", .parent = options, .text = s("&Ok")},
        {C(Button_Cancel_Options_menu), .kind = "QPushButton", .parent = options, .text = s("&Cancel")},
        {C(Label_settings_not_available), .kind = "QLabel", .parent = options,
         .text = s("The access level of this ECU allows no settings to be read"), .hidden = true},

        // pump settings
        {C(GroupBox_Pump_settings), .kind = "QGroupBox", .parent = options, .pos = QPoint(5, 35)},
        {C(Label_Load_input_txt), .kind = "QLabel", .parent = pump, .text = s("Load input :")},
        {C(ComboBox_Load_input), .kind = "QComboBox", .parent = pump,
         .items = QStringList{s("PWM"), s("Injector"), s("CAN")}, .editable = true},
        {C(AdvSmoothStatusIndicator1), .kind = "QLabel", .parent = pump, .text = s("?"), .hidden = true,
         .geometry = QRect(258, 22, 18, 18)},
        {C(Label_min_pump_current_at_loadinput_txt), .kind = "QLabel", .parent = pump,
         .text = s("min pump current at :")},
        {C(SpinEdit_min_pump_current_at_loadinput), .kind = "QSpinBox", .parent = pump, .hint = s("0...99 %"),
         .range = Range{0, 99, 0}},
        {C(Label_min_pump_current_at_loadinput_eenheid), .kind = "QLabel", .parent = pump, .text = s("% load input")},
        {C(Label_max_pump_current_at_loadinput_txt), .kind = "QLabel", .parent = pump,
         .text = s("max pump current at :")},
        {C(SpinEdit_max_pump_current_at_loadinput), .kind = "QSpinBox", .parent = pump, .hint = s("1...200 %"),
         .range = Range{1, 200, 100}},
        {C(Label_max_pump_current_at_loadinput_eenheid), .kind = "QLabel", .parent = pump, .text = s("% load input")},
        {C(Label_pump_current_decrease_txt), .kind = "QLabel", .parent = pump, .text = s("pump current decrease :")},
        {C(SpinEdit_pump_current_decrease), .kind = "QSpinBox", .parent = pump, .hint = s("0...100 %"),
         .range = Range{0, 100, 0}},
        {C(Label_pump_current_decrease_eenheid), .kind = "QLabel", .parent = pump, .text = s("% in 0,1 sec")},
        {C(Label_Pump_min_txt), .kind = "QLabel", .parent = pump, .text = s("min pump current") + kNbsp + s(":")},
        {C(SpinEdit_Pump_min), .kind = "QSpinBox", .parent = pump, .hint = s("0...99 %"), .range = Range{0, 99, 0}},
        {C(Label_Pump_min_eenheid), .kind = "QLabel", .parent = pump,
         .text = s("%") + kNbsp + s(" (stall protection)")},
        {C(Label_Pump_max_txt), .kind = "QLabel", .parent = pump, .text = s("max pump current :")},
        {C(SpinEdit_Pump_max), .kind = "QSpinBox", .parent = pump, .hint = s("1...100 %"),
         .range = Range{1, 100, 100}},
        {C(Label_Pump_max_eenheid), .kind = "QLabel", .parent = pump, .text = s("%")},
        {C(Label_Pump_activate_input_txt), .kind = "QLabel", .parent = pump, .text = s("Pump activate input :")},
        {C(sComboBox_Pump_activate_input), .kind = "QComboBox", .parent = pump,
         .items = QStringList{s("Enable pin low"), s("CAN pump relay"), s("Enable pin high (open)"), QString()}},
        {C(Label_Prime_puls_txt), .kind = "QLabel", .parent = pump, .text = s("Prime puls :")},
        {C(sComboBox_Prime_puls), .kind = "QComboBox", .parent = pump,
         .items = QStringList{s("Enable pin"), s("CAN pump relay"), s("Powerup")}},
        {C(Label_Prime_puls_length_txt), .kind = "QLabel", .parent = pump, .text = s("Prime puls length :")},
        {C(SpinEdit_Prime_puls_length), .kind = "QSpinBox", .parent = pump, .hint = s("0...20 sec"),
         .range = Range{0, 20, 0}},
        {C(Label_Prime_puls_length_eenheid), .kind = "QLabel", .parent = pump, .text = s("sec")},
        {C(Label_Prime_puls_current_txt), .kind = "QLabel", .parent = pump, .text = s("Prime puls current :")},
        {C(SpinEdit_Prime_puls_current), .kind = "QSpinBox", .parent = pump, .hint = s("0...100%"),
         .range = Range{0, 100, 0}},
        {C(Label_Prime_puls_current_eenheid), .kind = "QLabel", .parent = pump, .text = s("%")},
        {C(Label_load_input_lost_reaction_txt), .kind = "QLabel", .parent = pump,
         .text = s("load input lost signal") + kNbsp + s(":")},
        {C(SpinEdit_load_input_lost_reaction), .kind = "QSpinBox", .parent = pump, .hint = s("0...100%"),
         .range = Range{0, 100, 0}},
        {C(sStickyLabel_load_input_lost_reaction), .kind = "QLabel", .parent = pump, .text = s("%")},
        {C(sButton1), .kind = "QPushButton", .parent = pump, .text = s("CAN settings")},

        // CAN settings box
        {C(GroupBox_CAN_settings), .kind = "QGroupBox", .parent = options, .text = s("CAN settings"), .hidden = true,
         .pos = QPoint(19, 45)},
        {C(Label_CAN_Msg_preset_values_txt), .kind = "QLabel", .parent = can, .text = s("Msg preset values :")},
        {C(ComboBox_CAN_Msg_preset_values), .kind = "QComboBox", .parent = can, .items = QStringList{},
         .editable = true},
        {C(Button_CAN_settings_Ok), .kind = "QPushButton", .parent = can, .text = s("&Ok")},
    };
    // Appends the groups for signals 0, 1 and 2 in that order; only signal 0 gets the long mode
    // captions.
    for (auto&& more : {canRows(ui, 0, "RpmCan", "RPM", true), canRows(ui, 1, "InjCan", "Injection time", false),
                        canRows(ui, 2, "PumpCan", "Pump relay", false)})
        rows.insert(rows.end(), more.begin(), more.end());
    // The members the CAN rows were found through are the named ones.
    EXPECT_EQ(ui.canSignal(0).id, ui.AdvSpinEdit_RpmCan_Id);
    EXPECT_EQ(ui.canSignal(1).modeNum, ui.sDecimalSpinEdit_InjCan_Mode_Num);
    EXPECT_EQ(ui.canSignal(2).free, ui.sDecimalSpinEdit_PumpCan_Free);
    // The rows hold pointers into b, so they are only valid while the Built they came from lives.
    return rows;
}
#undef C

// Pixels the text needs, without accelerator marks.
int advance(const QFont& f, const QString& text)
{
    // The text is copied because the removal below edits it.
    QString t = text;
    // Removes each '&' not followed by another, as accelerators are marked: "&Lock" becomes "Lock"
    // and "&&" becomes "&", because the first '&' is kept and the second, with nothing after it,
    // is removed.
    t.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return QFontMetrics(f).horizontalAdvance(t);
}
} // namespace

// The window must be 789 × 754 with equal minimum and maximum, so it cannot be resized. It must
// offer minimise and a system menu but no maximise.
TEST(MainWindowUi, FormIsTheDesignedFixedWindow)
{
    Built b;
    EXPECT_EQ(b.form.size(), QSize(789, 754));
    EXPECT_EQ(b.form.minimumSize(), QSize(789, 754));
    EXPECT_EQ(b.form.maximumSize(), QSize(789, 754));
    const Qt::WindowFlags flags = b.form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(b.form.palette().color(QPalette::Window), QColor(0x3C, 0x3C, 0x3C));
    EXPECT_EQ(b.form.font().family(), ArialFamily());
    // The designed dashboard fill is the online look.
    const GradientPanel* d = b.ui.Panel_dashbord;
    // All four fill colours are compared at once so a failure prints the whole set.
    EXPECT_EQ((std::array{d->color(), d->colorTo(), d->colorMirror(), d->colorMirrorTo()}),
              (std::array{6118749, 3947580, 3947580, 6447714}));
}

// Checks every row of designedControls against the built widgets. It then checks that no name is
// listed twice in the table and none repeats among the window's own children.
TEST(MainWindowUi, EveryControlAsDesigned)
{
    Built b;
    const std::vector<Row> rows = designedControls(b);
    QStringList seen;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // An assert inside the loop ends the whole test, since the checks below would dereference
        // a null widget.
        ASSERT_NE(r.w, nullptr);
        const QString name = QString::fromLatin1(r.name);
        seen << name;
        EXPECT_EQ(r.w->objectName(), name);
        // findChild returns the first match, so this also fails if another widget with the same
        // name is found before this one.
        EXPECT_EQ(b.form.findChild<QWidget*>(name), r.w);
        // The class name must match exactly; a subclass or base class of the expected kind fails.
        EXPECT_STREQ(r.w->metaObject()->className(), r.kind);
        // The direct parent, not just any ancestor.
        EXPECT_EQ(r.w->parentWidget(), r.parent);
        if (r.text) {
            EXPECT_EQ(captionOf(r.w), *r.text);
        }
        if (r.hint) {
            EXPECT_EQ(r.w->toolTip(), *r.hint);
        }
        EXPECT_EQ(r.w->isHidden(), r.hidden);
        if (r.geometry) {
            EXPECT_EQ(r.w->geometry(), *r.geometry);
        }
        if (r.pos) {
            EXPECT_EQ(r.w->pos(), *r.pos);
        }
        if (r.range) {
            if (auto* sb = qobject_cast<QSpinBox*>(r.w)) {
                EXPECT_EQ((std::array{sb->minimum(), sb->maximum(), sb->value()}),
                          (std::array{r.range->min, r.range->max, r.range->value}));
                // Spin boxes must step by one; IntEdit has no step to check.
                EXPECT_EQ(sb->singleStep(), 1);
            } else if (auto* ie = qobject_cast<IntEdit*>(r.w)) {
                EXPECT_EQ((std::array{ie->minimum(), ie->maximum(), ie->value()}),
                          (std::array{r.range->min, r.range->max, r.range->value}));
            } else {
                // Reports a table entry that gives a range to a control with neither spin-box
                // type.
                ADD_FAILURE() << "range given for a control without one";
            }
        }
        if (r.items) {
            auto* cb = qobject_cast<QComboBox*>(r.w);
            // A row with items must be a combo box; otherwise the test stops here.
            ASSERT_NE(cb, nullptr);
            QStringList items;
            for (int i = 0; i < cb->count(); ++i)
                items << cb->itemText(i);
            EXPECT_EQ(items, *r.items);
            EXPECT_EQ(cb->isEditable(), r.editable);
            // A combo with items must start on its first entry; an empty one must have nothing
            // selected.
            EXPECT_EQ(SelectedIndex(cb), r.items->isEmpty() ? -1 : 0);
        }
    }
    // removeDuplicates returns how many it dropped, so zero means no row appears twice in the
    // table.
    EXPECT_EQ(seen.removeDuplicates(), 0);

    // No two controls of the window share a name.
    QStringList names;
    // Unnamed widgets and Qt's own "qt_"-prefixed internals are left out; only the program's named
    // controls must be unique.
    for (const QWidget* w : b.form.findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            names << w->objectName();
    EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST(MainWindowUi, DesignedModeLayoutMatchesTheSignalChoice)
{
    // Mode "Signal": full-width list, no mode number, the mode fields idle.
    Built b;
    // All three CAN signals start in mode "Signal", so each is checked for the same layout.
    for (int signal = 0; signal < 3; ++signal) {
        SCOPED_TRACE(signal);
        const auto c = b.ui.canSignal(signal);
        // The mode list starts at its full 97-pixel width.
        EXPECT_EQ(c.mode->width(), 97);
        EXPECT_TRUE(c.modeNum->isHidden());
        EXPECT_FALSE(c.modeFormat->isEnabled());
        EXPECT_FALSE(c.modeStartbit->isEnabled());
        EXPECT_FALSE(c.modeLength->isEnabled());
        // The mode number stands right of the narrowed (50 pixel) list.
        EXPECT_GE(c.modeNum->x(), c.mode->x() + 50);
        EXPECT_LE(c.modeNum->x(), c.mode->x() + 56);
        EXPECT_EQ(c.modeNum->y(), c.mode->y());
        EXPECT_FALSE(c.mode->isEditable());
    }
}

TEST(MainWindowUi, ValueDisplaysInDashboardOrder)
{
    Built b;
    QStringList names;
    // valueDisplays must list the eight panels in the order they stand on the dashboard, ending
    // with the hidden inlet-temperature one.
    for (const GradientPanel* p : b.ui.valueDisplays())
        names << p->objectName();
    EXPECT_EQ(names, (QStringList{"Label_InputVoltage_waarde", "Label_PumpRPM_waarde", "Label_DriverTemp_waarde",
                                  "Label_InputPin_load_waarde", "Label_InputPin_Freq_waarde", "Label_RpmCan_waarde",
                                  "Label_InjCan_waarde", "Label_inlettemp_waarde"}));
}

// Each control's text, without accelerator marks, must fit its width, with an allowance for frame,
// arrows or padding that depends on the kind. The first matching cast decides which check applies.
// Value displays, the offline caption and the comm-error label are also tried with the widest
// texts they can receive.
TEST(MainWindowUi, TextFitsItsControl)
{
    Built b;
    const std::vector<Row> rows = designedControls(b);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QWidget* w = r.w;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            EXPECT_LE(advance(l->font(), l->text()), l->contentsRect().width());
            // Labels must also be tall enough for one line of their font.
            EXPECT_LE(QFontMetrics(l->font()).height(), l->height());
        } else if (auto* pb = qobject_cast<QAbstractButton*>(w)) {
            // A button with an icon needs its icon width plus 4 pixels on top of the text.
            const int icon = pb->icon().isNull() ? 0 : pb->iconSize().width() + 4;
            EXPECT_LE(advance(pb->font(), pb->text()) + icon + 8, pb->width());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            EXPECT_LE(advance(g->font(), g->title()) + 24, g->width());
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            // Every entry is tried, not just the first, since any can become the shown one.
            for (int i = 0; i < cb->count(); ++i)
                EXPECT_LE(advance(cb->font(), cb->itemText(i)) + 26, cb->width()) << cb->itemText(i).toStdString();
        } else if (auto* sb = qobject_cast<QSpinBox*>(w)) {
            // The widest number a spin box shows is its maximum, plus 24 pixels for the arrows and
            // frame.
            EXPECT_LE(advance(sb->font(), QString::number(sb->maximum())) + 24, sb->width());
        } else if (auto* ie = qobject_cast<IntEdit*>(w)) {
            EXPECT_LE(advance(ie->font(), QString::number(ie->maximum())) + 8, ie->width());
        } else if (auto* gp = qobject_cast<GradientPanel*>(w)) {
            // Panels are measured with their caption font, which can differ from the widget font.
            EXPECT_LE(advance(gp->captionFont(), gp->captionText()) + 6, gp->width());
        }
    }
    // The widest texts the live data can put into a value display.
    for (const GradientPanel* p : b.ui.valueDisplays())
        for (const char* text : {"-32768", "65535", "65.535", "655.4"})
            EXPECT_LE(advance(p->captionFont(), QString::fromLatin1(text)) + 6, p->width())
                << p->objectName().toStdString() << ' ' << text;
    // The offline caption across the dashboard.
    EXPECT_LE(advance(b.ui.Panel_dashbord->captionFont(), QStringLiteral("Communication is offline")),
              b.ui.Panel_dashbord->width());
    // The comm-error label is checked with a sample count as its text, since the designed label
    // starts without one.
    EXPECT_LE(advance(b.ui.Label_comm_errors->font(), QStringLiteral("Comm errors: 6")),
              b.ui.Label_comm_errors->width());
}

// The four overlay views must not cover the function keys, the dashboard or the comm-error label.
// Every control must lie inside its parent, and the CAN box must sit above the pump settings
// without hiding the options view's buttons.
TEST(MainWindowUi, OverlaysStayClearOfTheKeysAndTheDashboard)
{
    Built b;
    const Built::Ui& ui = b.ui;
    // A band 54 pixels wide starting at x 712, so it reaches x 765 and covers the function-key
    // column whose buttons start at x 712 or 713 and are 53 wide.
    const QRect keys(712, 0, 54, 540);
    const QRect dashboard = ui.Panel_dashbord->geometry();
    const QRect commErrors = ui.Label_comm_errors->geometry();
    QList<QWidget*> views{ui.Panel_Options, ui.GroupBox_up_download_menu};
    views << ui.Panel_power_to_system_was_interrupted << ui.GroupBox_gauge_up_down_loading;
    for (QWidget* view : views) {
        SCOPED_TRACE(view->objectName().toStdString());
        EXPECT_FALSE(view->geometry().intersects(keys));
        EXPECT_FALSE(view->geometry().intersects(dashboard));
        EXPECT_FALSE(view->geometry().intersects(commErrors));
    }
    // Every control lies inside its parent.
    for (const Row& r : designedControls(b))
        EXPECT_TRUE(r.w->parentWidget()->rect().contains(r.w->geometry())) << r.name;
    // The CAN settings box covers the pump settings it is opened over, and
    // leaves the options view's own buttons in sight.
    EXPECT_TRUE(ui.Panel_Options->rect().contains(ui.GroupBox_CAN_settings->geometry()));
    // These four buttons must stay clear of the CAN box so they can still be seen and clicked
    // while it is open.
    for (QWidget* button : {ui.Button_ok_Options_menu, ui.Button_Cancel_Options_menu, ui.Button_Scaling,
                            ui.Button_Change_User_Access_level})
        EXPECT_FALSE(ui.GroupBox_CAN_settings->geometry().intersects(button->geometry()))
            << button->objectName().toStdString();
    // Later siblings are stacked above earlier ones, so the CAN box must come after the pump
    // settings in the children list to be drawn over them.
    EXPECT_GT(ui.Panel_Options->children().indexOf(ui.GroupBox_CAN_settings),
              ui.Panel_Options->children().indexOf(ui.GroupBox_Pump_settings));
}

TEST(MainWindowUi, RendersTheDesignedLook)
{
    // Set QTX_UI_SNAPSHOT_DIR to keep the pictures for a look.
    const QString dir = qEnvironmentVariable("QTX_UI_SNAPSHOT_DIR");
    // Grabs the form as an image and writes it as name.png only when the snapshot folder is set;
    // the image is returned either way for pixel checks.
    auto snapshot = [&dir](QWidget& form, const char* name) {
        const QImage img = form.grab().toImage();
        if (!dir.isEmpty())
            img.save(QDir(dir).filePath(QLatin1String(name) + QLatin1String(".png")));
        return img;
    };

    Built b;
    Built::Ui& ui = b.ui;
    QImage img = snapshot(b.form, "main_designed");
    // grab() scales by the device pixel ratio, so the expected size is the logical 789 × 754 times
    // that ratio.
    ASSERT_EQ(img.size(), QSize(789, 754) * img.devicePixelRatio());
    EXPECT_EQ(img.pixelColor(300, 300), QColor(0x3C, 0x3C, 0x3C)); // background
    // Sampled at the dashboard's horizontal middle (9 + 756 / 2) and 4 pixels below its top edge,
    // above the value panels.
    const QColor dashTop = img.pixelColor(9 + 378, 536 + 4);       // online fill, above the panels
    EXPECT_NEAR(dashTop.red(), 0x5D, 8);
    // Equal red and blue channels mean a neutral grey fill.
    EXPECT_EQ(dashTop.red(), dashTop.blue());

    // The options view with the pump settings, then with the CAN settings box.
    ui.Panel_Options->show();
    ui.AdvSmoothStatusIndicator1->show();
    snapshot(b.form, "main_options");
    ui.GroupBox_CAN_settings->show();
    // Index 1 is "M=", the choice that makes the window narrow the list and show the mode number.
    ui.sComboBox_RpmCan_flag_Mode->setCurrentIndex(1); // "M=" layout as the window lays it out
    // The test narrows the list to 50 pixels by hand, as the mode-layout test expects the window
    // to.
    ui.sComboBox_RpmCan_flag_Mode->resize(50, ui.sComboBox_RpmCan_flag_Mode->height());
    ui.sDecimalSpinEdit_RpmCan_Mode_Num->show();
    ui.ComboBox_CAN_Msg_preset_values->addItem(QStringLiteral("Generic engine ECU, 500 kbit/s"));
    snapshot(b.form, "main_can_settings");
    ui.Panel_Options->hide();

    // Offline dashboard with the menu, a power interruption and a transfer.
    ui.Panel_dashbord->setFillColors(4075260, 2105599, 2105599, 4075260);
    ui.Panel_dashbord->setCaptionText(QStringLiteral("Communication is offline"));
    // Hides every direct child of the dashboard except the offline label, so only the offline
    // caption remains.
    for (QWidget* w : ui.Panel_dashbord->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->setVisible(w == ui.Label_Panel_dashboard_offline);
    ui.GroupBox_up_download_menu->show();
    img = snapshot(b.form, "main_offline_menu");
    // Sampled 20 pixels in from the dashboard's left edge, clear of the centred offline label.
    const QColor dashOffline = img.pixelColor(9 + 20, 536 + 4);
    EXPECT_GT(dashOffline.red(), 200);
    EXPECT_LT(dashOffline.green(), 80);

    ui.GroupBox_up_download_menu->hide();
    ui.Panel_power_to_system_was_interrupted->show();
    ui.GroupBox_gauge_up_down_loading->show();
    // A position of 44 out of 66 leaves the gauge two thirds full.
    ui.Gauge_up_down_loading->setMaximum(66);
    ui.Gauge_up_down_loading->setPosition(44);
    snapshot(b.form, "main_power_progress");
}

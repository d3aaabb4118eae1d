// SPDX-License-Identifier: GPL-3.0-or-later
// The options view's controls, as designed, and what its buttons do.
#include "app/views/OptionsView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "app/views/ScalingView.h"
#include "app/views/ViewKit.h"
#include "session/Session.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsHistory.h"
#include "widgets/Fonts.h"
#include "widgets/SkinScaling.h"
#include "widgets/Widgets.h"

namespace {
// A setting's spin edit, with the range the settings catalogue gives it.
QSpinBox* spin(QSpinBox*& member, const QString& name, QWidget* parent, int value, const QString& hint, int x, int y,
               int w = 56, int h = 22)
{
    // Everything below goes through member, so this helper places the widget first and only then
    // sets its range, value, hint and alignment.
    place(member, name, parent, x, y, w, h);
    // The limits come only from the catalogue entry for the object name. The hint text passed in
    // is a tooltip and is never checked against them, so the two can disagree without any error.
    const auto [min, max] = SettingRange(name);
    member->setRange(min, max);
    member->setSingleStep(1);
    // This runs after setRange because QSpinBox clamps a value into its current range. A designed
    // value of 100 under a catalogue range of 0..99 shows as 99. Set earlier, it would be clamped
    // to the spin box's default 0..99 range instead.
    member->setValue(value);
    member->setToolTip(hint);
    member->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return member;
}

// Builds a list control the same way: place it, make it editable or not, fill it and select its
// first item.
QComboBox* list(QComboBox*& member, const QString& name, QWidget* parent, const QStringList& items, bool editable,
                int x, int y, int w, int h = 22)
{
    place(member, name, parent, x, y, w, h);
    member->setEditable(editable);
    // Only editable lists get an insert policy. Their typed text stays in the edit field, where
    // the settings code and RefuseTypedListText treat it as no choice.
    if (editable)
        member->setInsertPolicy(QComboBox::NoInsert); // typed text never becomes an item
    member->addItems(items);
    // An empty item list leaves nothing selected (index -1). The CAN preset list, built with no
    // items, starts that way. Any other list starts on its first item.
    member->setCurrentIndex(items.isEmpty() ? -1 : 0);
    return member;
}

// References to the members of one CAN signal definition, so the three
// groups are built by one piece of code.
struct CanRefs {
    // Each field is a reference to a member pointer, so whatever canGroup creates through it lands
    // in the OptionsControls member itself, not in a copy.
    QGroupBox*& group;
    QLabel*& idTxt;
    // The id is an IntEdit rather than a spin box, so canGroup sets its range by hand instead of
    // through spin.
    IntEdit*& id;
    QLabel*& typeTxt;
    QComboBox*& type;
    QLabel*& formatTxt;
    QComboBox*& format;
    QLabel*& modeTxt;
    QComboBox*& mode;
    // Listed next to mode because it shares the mode row. canSignal lists it in a different
    // position.
    QSpinBox*& modeNum;
    QLabel*& startbitTxt;
    QSpinBox*& startbit;
    QLabel*& lengthTxt;
    QSpinBox*& length;
    QLabel*& factorTxt;
    QSpinBox*& factor;
    QLabel*& modeFormatTxt;
    QComboBox*& modeFormat;
    QLabel*& modeStartbitTxt;
    QSpinBox*& modeStartbit;
    QLabel*& modeLengthTxt;
    QSpinBox*& modeLength;
    QLabel*& freeTxt;
    // Built like the other spins but hidden; see the end of canGroup.
    QSpinBox*& free;
};

// Builds one CAN signal group at x inside box. sig goes into every object name; for example, sig
// "RpmCan" gives "sComboBox_RpmCan_flag_Type". longModeCaptions picks the long or the short
// captions for the mode start bit and mode length.
void canGroup(const CanRefs& r, QWidget* box, const QString& sig, const QString& title, int x, bool longModeCaptions)
{
    // Joins prefix, signal name and suffix. n("Label_", "_Id_txt") with sig "RpmCan" gives
    // "Label_RpmCan_Id_txt". The catalogue range lookups and the history step names both go by
    // these object names.
    auto n = [&sig](const char* prefix, const char* suffix) {
        return QLatin1String(prefix) + sig + QLatin1String(suffix);
    };
    // Each group is 212 wide. The three groups at x 10, 226 and 442 leave 4 pixels between them,
    // and the last one ends at 654, inside the 664-wide box.
    place(r.group, n("sGroupBox_", ""), box, x, 56, 212, 302);
    r.group->setTitle(title);
    QGroupBox* g = r.group;

    // Captions are right-aligned in a 94-wide column ending at 98. The controls start 4 pixels
    // later at 102.
    constexpr int kCaptionX = 4, kCaptionW = 94, kControlX = 102, kListW = 100, kSpinW = 60;
    // Rows are 25 apart from y 24. The eleventh row, Free, sits at 274 and ends at 296, inside the
    // 302-high group.
    auto rowY = [](int row) { return 24 + row * 25; };
    // Every caption gets the same column, width, height and right alignment; only the row and text
    // differ.
    auto caption = [&](QLabel*& member, const char* suffix, const QString& text, int row) {
        label(member, n("Label_", suffix), g, text, kCaptionX, rowY(row), kCaptionW, 22,
              Qt::AlignRight | Qt::AlignVCenter);
    };
    // Byteorder and mode format offer the same two items, in the same order, so their indexes mean
    // the same thing.
    const QStringList motorolaIntel{QStringLiteral("Motorola"), QStringLiteral("Intel")};

    caption(r.idTxt, "_Id_txt", QStringLiteral("CAN Id :"), 0);
    // The id is placed directly, so its range is fetched right after from the object name it was
    // just given.
    place(r.id, n("AdvSpinEdit_", "_Id"), g, kControlX, rowY(0), kSpinW, 22);
    {
        const auto [min, max] = SettingRange(r.id->objectName());
        r.id->setRange(min, max);
    }
    // This designed value becomes part of the first settings record, because BindSettingsControls
    // reads the controls as designed into the document.
    r.id->setValue(1);
    r.id->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    caption(r.typeTxt, "_flag_Type_txt", QStringLiteral("Type :"), 1);
    list(r.type, n("sComboBox_", "_flag_Type"), g, {QStringLiteral("Unsigned"), QStringLiteral("Signed")}, false,
         kControlX, rowY(1), kListW);
    caption(r.formatTxt, "_flag_Format_txt", QStringLiteral("Byteorder :"), 2);
    list(r.format, n("sComboBox_", "_flag_Format"), g, motorolaIntel, false, kControlX, rowY(2), kListW);

    // Mode "Signal": the list at full width. Mode "M=": the list narrows to
    // 50 pixels and the mode number stands right of it ("M=" followed by it).
    caption(r.modeTxt, "_flag_Mode_txt", QStringLiteral("Mode :"), 3);
    // Width 97 is the width RefreshCanModeControls gives the list for "Signal". For "M=" it gives
    // 50, then moves the mode number to the list's right edge.
    list(r.mode, n("sComboBox_", "_flag_Mode"), g, {QStringLiteral("Signal"), QStringLiteral("M=")}, false, kControlX,
         rowY(3), 97);
    spin(r.modeNum, n("sDecimalSpinEdit_", "_Mode_Num"), g, 0, QStringLiteral("1...255"), kControlX + 52,
         rowY(3), 48);
    // Stays hidden until the mode list shows "M=" (index 1); RefreshCanModeControls shows it then.
    r.modeNum->setVisible(false);

    caption(r.startbitTxt, "_Startbit_txt", QStringLiteral("Bitpos :"), 4);
    // The "0...63" text is only the tooltip; the limits still come from the catalogue entry for
    // the name.
    spin(r.startbit, n("sDecimalSpinEdit_", "_Startbit"), g, 0, QStringLiteral("0...63"), kControlX, rowY(4),
         kSpinW);
    caption(r.lengthTxt, "_Length_txt", QStringLiteral("Length :"), 5);
    spin(r.length, n("sDecimalSpinEdit_", "_Length"), g, 1, QStringLiteral("1...16"), kControlX, rowY(5),
         kSpinW);
    caption(r.factorTxt, "_Factor_txt", QStringLiteral("Factor :"), 6);
    spin(r.factor, n("sDecimalSpinEdit_", "_Factor"), g, 1, QStringLiteral("1...255"), kControlX, rowY(6),
         kSpinW);

    caption(r.modeFormatTxt, "_flag_Mode_Format_txt", QStringLiteral("Mode Format :"), 7);
    // The mode format list starts disabled together with the mode start bit and mode length just
    // below it.
    list(r.modeFormat, n("sComboBox_", "_flag_Mode_Format"), g, motorolaIntel, false, kControlX, rowY(7), kListW);
    // Only the RPM group passes true, so only it gets the long captions. The injection and pump
    // relay groups get "M Startbit :" and "M Length :".
    caption(r.modeStartbitTxt, "_Mode_Startbit_txt",
            longModeCaptions ? QStringLiteral("Mode Startbit :") : QStringLiteral("M Startbit :"), 8);
    spin(r.modeStartbit, n("sDecimalSpinEdit_", "_Mode_Startbit"), g, 0, QStringLiteral("0...63"), kControlX,
         rowY(8), kSpinW);
    caption(r.modeLengthTxt, "_Mode_Length_txt",
            longModeCaptions ? QStringLiteral("Mode Length :") : QStringLiteral("M Length :"), 9);
    spin(r.modeLength, n("sDecimalSpinEdit_", "_Mode_Length"), g, 1, QStringLiteral("1...16"), kControlX,
         rowY(9), kSpinW);
    // The mode fields only mean something in mode "M=", the designed choice
    // is "Signal".
    for (QWidget* w : {static_cast<QWidget*>(r.modeFormat), static_cast<QWidget*>(r.modeStartbit),
                       static_cast<QWidget*>(r.modeLength)})
        w->setEnabled(false);

    // A spare byte carried through unchanged; never shown.
    caption(r.freeTxt, "_Free_txt", QStringLiteral("Free :"), 10);
    // Although never shown, this spin is still read into the record by ReadSettingsFromControls
    // and written by the document. Its value therefore goes through unchanged.
    spin(r.free, n("sDecimalSpinEdit_", "_Free"), g, 0, QStringLiteral("1...255"), kControlX, rowY(10),
         kSpinW);
    // The caption and the spin are both hidden; only the edit path keeps the value alive.
    r.freeTxt->setVisible(false);
    r.free->setVisible(false);
}
} // namespace

// Builds the options panel, then the pump group and the CAN box inside it. The panel must come
// first, because both setup helpers place their groups into Panel_Options.
void OptionsControls::setupControls(QWidget* form)
{
    // 699 wide: the scaling group docks into it at the bottom, full width.
    // It ends above the comm-errors label and the dashboard.
    place(NAMED(Panel_Options), form, 5, 0, 699, 492);
    Panel_Options->setProperty("skin", QStringLiteral("optionsPanel"));
    Panel_Options->setFrameShape(QFrame::NoFrame);
    QFrame* options = Panel_Options;

    // The identification row; ShowIdentification fills in the two value labels from the settings
    // document.
    label(NAMED(Label_version_info_txt), options, QStringLiteral("Version :"), 12, 9, 60, 20);
    label(NAMED(StaticText_version_info), options, QString(), 74, 9, 110, 20);
    label(NAMED(Label_Serial_number_txt), options, QStringLiteral("Serial number :"), 204, 9, 100, 20);
    // The zeros show until ShowIdentification sets the serial number.
    label(NAMED(StaticText_Serial_number), options, QStringLiteral("000000"), 306, 9, 90, 20);
    for (QLabel* l : {StaticText_version_info, StaticText_Serial_number})
        l->setProperty("skin", QStringLiteral("accent"));
    // Both identification values get a bold 12-pixel font, set after the accent property so the
    // style property and the font each apply to both labels.
    for (QLabel* l : {StaticText_version_info, StaticText_Serial_number})
        l->setFont(ArialPx(12, true));
    // At the right of the identification row, above the pump settings and
    // the CAN settings box, clear of the OK and Cancel row.
    button(NAMED(Button_Undo), options, QStringLiteral("Undo"), 514, 5, 84, 26);
    // Undo and Redo stand side by side at the top right: 514 + 84 + 6 = 604, ending at 688.
    button(NAMED(Button_Redo), options, QStringLiteral("Redo"), 604, 5, 84, 26);

    // The pump group comes first, so the CAN box, built later in the same panel, lies above it.
    setupPumpSettings();
    setupCanSettings();
    // open() shows this label instead of the pump group when the access level is noAccess or
    // dashboardOnly.
    label(NAMED(Label_settings_not_available), options,
          QStringLiteral("The access level of this ECU allows no settings to be read"), 5, 170, 689, 24,
          Qt::AlignCenter);
    Label_settings_not_available->setFont(ArialPx(14, true));
    Label_settings_not_available->setVisible(false);

    // The bottom row sits at y 452 and is 32 tall, so it ends at 484, inside the panel's 492
    // height.
    button(NAMED(Button_Change_User_Access_level), options, QStringLiteral("Change User access level"), 12, 452, 190,
           32);
    button(NAMED(Button_Scaling), options, QStringLiteral("Scaling"), 214, 452, 100, 32);
    button(NAMED(Button_ok_Options_menu), options, QStringLiteral("&Ok"), 466, 452, 106, 32);
    button(NAMED(Button_Cancel_Options_menu), options, QStringLiteral("&Cancel"), 582, 452, 106, 32);
    MarkDialogKey(Button_ok_Options_menu, "default");
    MarkDialogKey(Button_Cancel_Options_menu, "cancel");
    // The read-back box fills the gap between Scaling (ending at 314) and Ok (starting at 466):
    // from 324 to 460.
    place(NAMED(CheckBox_read_back), options, 324, 452, 136, 32);
    CheckBox_read_back->setText(QStringLiteral("Verify download"));
    CheckBox_read_back->setToolTip(QStringLiteral("After a download, read the settings back from the ECU and "
                                                  "compare them with those sent"));
    // This is only the designed state. open() and Cancel both reset it from the session.
    CheckBox_read_back->setChecked(true);

    // The panel stays hidden until open().
    options->setVisible(false);
}

// Builds the pump settings group: two columns of caption, control and unit, plus the button that
// opens the CAN box.
void OptionsControls::setupPumpSettings()
{
    // Ends above the scaling group, which is shown with it after a scaling Cancel.
    place(NAMED(GroupBox_Pump_settings), Panel_Options, 5, 35, 689, 306);
    // Kept as a short alias; the caption and unit lambdas capture it by value.
    QGroupBox* g = GroupBox_Pump_settings;
    g->setTitle(QStringLiteral("Pump settings"));
    g->setFont(ArialPx(13));

    // Two columns: caption, control, unit.
    auto rowY = [](int row) { return 20 + row * 38; };
    // Right-aligned caption ending at x + w, in the 12-pixel font that overrides the group's
    // 13-pixel font.
    auto caption = [g](QLabel*& member, const QString& name, const QString& text, int x, int w, int y) {
        label(member, name, g, text, x, y, w, 22, Qt::AlignRight | Qt::AlignVCenter);
        member->setFont(ArialPx(12));
    };
    // Unit labels are left-aligned and 130 wide, placed 6 pixels after the 56-wide spin.
    auto unit = [g](QLabel*& member, const QString& name, const QString& text, int x, int y) {
        label(member, name, g, text, x, y, 130, 22);
        member->setFont(ArialPx(12));
    };
    // The no-break space (U+00A0), joined between a caption's last word and its colon below.
    const QString nbsp(QChar(0x00A0));

    // Left column: the control starts at 154, so the unit starts at 154 + 56 + 6 = 216. The right
    // column's unit starts at 482 + 62 = 544.
    constexpr int kL = 8, kLW = 140, kLC = 154;   // left column: caption x, width, control x
    constexpr int kR = 344, kRW = 132, kRC = 482; // right column
    constexpr int kSpinW = 56;

    caption(NAMED(Label_Load_input_txt), QStringLiteral("Load input :"), kL, kLW, rowY(0));
    // The only editable pump list. Typed text that names no item makes ComboBox_Load_inputChange
    // warn, and makes RefuseTypedListText stop an online Ok.
    list(NAMED(ComboBox_Load_input), g,
         {QStringLiteral("PWM"), QStringLiteral("Injector"), QStringLiteral("CAN")}, true, kLC, rowY(0), 98);
    // The "?" that toggles the input mode information; the window shows it.
    label(NAMED(AdvSmoothStatusIndicator1), g, QStringLiteral("?"), 258, 22, 18, 18, Qt::AlignCenter);
    // The "?" indicator is hidden here. eventFilter turns a mouse release on it into
    // modeInformationRequested.
    AdvSmoothStatusIndicator1->setProperty("skin", QStringLiteral("indicator"));
    {
        // A bold 13-pixel Tahoma face, unlike the Arial captions around it.
        QFont f(TahomaFamily());
        f.setPixelSize(13);
        f.setBold(true);
        AdvSmoothStatusIndicator1->setFont(f);
    }
    AdvSmoothStatusIndicator1->setCursor(Qt::PointingHandCursor);
    AdvSmoothStatusIndicator1->setVisible(false);

    caption(NAMED(Label_min_pump_current_at_loadinput_txt), QStringLiteral("min pump current at :"), kL, kLW, rowY(1));
    // Designed values here become the first document's values once clamped to their catalogue
    // ranges.
    spin(NAMED(SpinEdit_min_pump_current_at_loadinput), g, 0, QStringLiteral("0...99 %"), kLC, rowY(1));
    unit(NAMED(Label_min_pump_current_at_loadinput_eenheid), QStringLiteral("% load input"), kLC + kSpinW + 6,
         rowY(1));

    caption(NAMED(Label_max_pump_current_at_loadinput_txt), QStringLiteral("max pump current at :"), kL, kLW, rowY(2));
    // The designed 100 survives only if the catalogue range for this name reaches 100; otherwise
    // setValue clamps it.
    spin(NAMED(SpinEdit_max_pump_current_at_loadinput), g, 100, QStringLiteral("1...200 %"), kLC, rowY(2));
    unit(NAMED(Label_max_pump_current_at_loadinput_eenheid), QStringLiteral("% load input"), kLC + kSpinW + 6,
         rowY(2));

    caption(NAMED(Label_pump_current_decrease_txt), QStringLiteral("pump current decrease :"), kL, kLW, rowY(3));
    spin(NAMED(SpinEdit_pump_current_decrease), g, 0, QStringLiteral("0...100 %"), kLC, rowY(3));
    unit(NAMED(Label_pump_current_decrease_eenheid), QStringLiteral("% in 0,1 sec"), kLC + kSpinW + 6, rowY(3));

    // The no-break space sits between "current" and the colon; the unit label below uses the same
    // joint.
    caption(NAMED(Label_Pump_min_txt), QStringLiteral("min pump current") + nbsp + QStringLiteral(":"), kL, kLW,
            rowY(4));
    spin(NAMED(SpinEdit_Pump_min), g, 0, QStringLiteral("0...99 %"), kLC, rowY(4));
    unit(NAMED(Label_Pump_min_eenheid), QStringLiteral("%") + nbsp + QStringLiteral(" (stall protection)"),
         kLC + kSpinW + 6, rowY(4));

    caption(NAMED(Label_Pump_max_txt), QStringLiteral("max pump current :"), kL, kLW, rowY(5));
    spin(NAMED(SpinEdit_Pump_max), g, 100, QStringLiteral("1...100 %"), kLC, rowY(5));
    unit(NAMED(Label_Pump_max_eenheid), QStringLiteral("%"), kLC + kSpinW + 6, rowY(5));

    caption(NAMED(Label_Pump_activate_input_txt), QStringLiteral("Pump activate input :"), kR, kRW, rowY(0));
    // The fourth item is an empty string, so the list has four items, and index 3 shows as blank
    // text.
    list(NAMED(sComboBox_Pump_activate_input), g,
         {QStringLiteral("Enable pin low"), QStringLiteral("CAN pump relay"), QStringLiteral("Enable pin high (open)"),
          QString()},
         false, kRC, rowY(0), 190);

    caption(NAMED(Label_Prime_puls_txt), QStringLiteral("Prime puls :"), kR, kRW, rowY(1));
    // Prime puls has three items, indexes 0..2.
    list(NAMED(sComboBox_Prime_puls), g,
         {QStringLiteral("Enable pin"), QStringLiteral("CAN pump relay"), QStringLiteral("Powerup")}, false, kRC,
         rowY(1), 190);

    caption(NAMED(Label_Prime_puls_length_txt), QStringLiteral("Prime puls length :"), kR, kRW, rowY(2));
    spin(NAMED(SpinEdit_Prime_puls_length), g, 0, QStringLiteral("0...20 sec"), kRC, rowY(2));
    unit(NAMED(Label_Prime_puls_length_eenheid), QStringLiteral("sec"), kRC + kSpinW + 6, rowY(2));

    caption(NAMED(Label_Prime_puls_current_txt), QStringLiteral("Prime puls current :"), kR, kRW, rowY(3));
    spin(NAMED(SpinEdit_Prime_puls_current), g, 0, QStringLiteral("0...100%"), kRC, rowY(3));
    unit(NAMED(Label_Prime_puls_current_eenheid), QStringLiteral("%"), kRC + kSpinW + 6, rowY(3));

    caption(NAMED(Label_load_input_lost_reaction_txt),
            QStringLiteral("load input lost signal") + nbsp + QStringLiteral(":"), kR, kRW, rowY(4));
    // SetLostSignalEnabled enables or disables this spin together with its sticky unit label,
    // depending on whether Load input is "Injector" (index 1).
    spin(NAMED(SpinEdit_load_input_lost_reaction), g, 0, QStringLiteral("0...100%"), kRC, rowY(4));
    // Sticks to the right of its field; enabled and disabled with it.
    unit(NAMED(sStickyLabel_load_input_lost_reaction), QStringLiteral("%"), kRC + kSpinW + 6, rowY(4));

    // sButton1Click swaps this group for the CAN box.
    button(NAMED(sButton1), g, QStringLiteral("CAN settings"), 540, 258, 132, 32);
}

// Builds the CAN box: the preset list, the three signal groups, the DBC buttons and the OK button.
// The box starts hidden.
void OptionsControls::setupCanSettings()
{
    // sButton1Click moves the box back to this same point, 19,45, before showing it.
    place(NAMED(GroupBox_CAN_settings), Panel_Options, 19, 45, 664, 402);
    QGroupBox* box = GroupBox_CAN_settings;
    box->setTitle(QStringLiteral("CAN settings"));
    box->setFont(ArialPx(13));

    label(NAMED(Label_CAN_Msg_preset_values_txt), box, QStringLiteral("Msg preset values :"), 10, 24, 130, 24,
          Qt::AlignRight | Qt::AlignVCenter);
    // This list starts empty and editable, so nothing is selected (index -1) until items arrive.
    list(NAMED(ComboBox_CAN_Msg_preset_values), box, {}, true, 146, 24, 340, 24);

    // RPM at x 10 with long captions, injection time at 226 and pump relay at 442, both with short
    // captions.
    canGroup({sGroupBox_RpmCan, Label_RpmCan_Id_txt, AdvSpinEdit_RpmCan_Id, Label_RpmCan_flag_Type_txt,
              sComboBox_RpmCan_flag_Type, Label_RpmCan_flag_Format_txt, sComboBox_RpmCan_flag_Format,
              Label_RpmCan_flag_Mode_txt, sComboBox_RpmCan_flag_Mode, sDecimalSpinEdit_RpmCan_Mode_Num,
              Label_RpmCan_Startbit_txt, sDecimalSpinEdit_RpmCan_Startbit, Label_RpmCan_Length_txt,
              sDecimalSpinEdit_RpmCan_Length, Label_RpmCan_Factor_txt, sDecimalSpinEdit_RpmCan_Factor,
              Label_RpmCan_flag_Mode_Format_txt, sComboBox_RpmCan_flag_Mode_Format, Label_RpmCan_Mode_Startbit_txt,
              sDecimalSpinEdit_RpmCan_Mode_Startbit, Label_RpmCan_Mode_Length_txt, sDecimalSpinEdit_RpmCan_Mode_Length,
              Label_RpmCan_Free_txt, sDecimalSpinEdit_RpmCan_Free},
             box, QStringLiteral("RpmCan"), QStringLiteral("RPM"), 10, true);
    canGroup({sGroupBox_InjCan, Label_InjCan_Id_txt, AdvSpinEdit_InjCan_Id, Label_InjCan_flag_Type_txt,
              sComboBox_InjCan_flag_Type, Label_InjCan_flag_Format_txt, sComboBox_InjCan_flag_Format,
              Label_InjCan_flag_Mode_txt, sComboBox_InjCan_flag_Mode, sDecimalSpinEdit_InjCan_Mode_Num,
              Label_InjCan_Startbit_txt, sDecimalSpinEdit_InjCan_Startbit, Label_InjCan_Length_txt,
              sDecimalSpinEdit_InjCan_Length, Label_InjCan_Factor_txt, sDecimalSpinEdit_InjCan_Factor,
              Label_InjCan_flag_Mode_Format_txt, sComboBox_InjCan_flag_Mode_Format, Label_InjCan_Mode_Startbit_txt,
              sDecimalSpinEdit_InjCan_Mode_Startbit, Label_InjCan_Mode_Length_txt, sDecimalSpinEdit_InjCan_Mode_Length,
              Label_InjCan_Free_txt, sDecimalSpinEdit_InjCan_Free},
             box, QStringLiteral("InjCan"), QStringLiteral("Injection time"), 226, false);
    canGroup({sGroupBox_PumpCan, Label_PumpCan_Id_txt, AdvSpinEdit_PumpCan_Id, Label_PumpCan_flag_Type_txt,
              sComboBox_PumpCan_flag_Type, Label_PumpCan_flag_Format_txt, sComboBox_PumpCan_flag_Format,
              Label_PumpCan_flag_Mode_txt, sComboBox_PumpCan_flag_Mode, sDecimalSpinEdit_PumpCan_Mode_Num,
              Label_PumpCan_Startbit_txt, sDecimalSpinEdit_PumpCan_Startbit, Label_PumpCan_Length_txt,
              sDecimalSpinEdit_PumpCan_Length, Label_PumpCan_Factor_txt, sDecimalSpinEdit_PumpCan_Factor,
              Label_PumpCan_flag_Mode_Format_txt, sComboBox_PumpCan_flag_Mode_Format, Label_PumpCan_Mode_Startbit_txt,
              sDecimalSpinEdit_PumpCan_Mode_Startbit, Label_PumpCan_Mode_Length_txt, sDecimalSpinEdit_PumpCan_Mode_Length,
              Label_PumpCan_Free_txt, sDecimalSpinEdit_PumpCan_Free},
             box, QStringLiteral("PumpCan"), QStringLiteral("Pump relay"), 442, false);

    // The three definitions to and from the DBC files of the vehicle's bus tools.
    button(NAMED(Button_Import_DBC), box, QStringLiteral("Import from DBC..."), 10, 364, 150, 30);
    button(NAMED(Button_Export_DBC), box, QStringLiteral("Export as DBC"), 170, 364, 130, 30);
    // Button_CAN_settings_OkClick hides the box and shows the pump group again.
    button(NAMED(Button_CAN_settings_Ok), box, QStringLiteral("&Ok"), 544, 364, 110, 30);
    // The box is hidden until sButton1 opens it.
    box->setVisible(false);
}

// Maps signal 1 to InjCan and 2 to PumpCan. Signal 0, and any other value including negative ones,
// falls to RpmCan through the default.
OptionsControls::CanSignalControls OptionsControls::canSignal(int signal) const
{
    switch (signal) {
    case 1:
        // These braces fill CanSignalControls in its member order. Here modeNum comes after
        // modeLength, unlike in CanRefs, so a new field has to be placed the same way in all three
        // lists.
        return {sGroupBox_InjCan,
                AdvSpinEdit_InjCan_Id,
                sComboBox_InjCan_flag_Type,
                sComboBox_InjCan_flag_Format,
                sComboBox_InjCan_flag_Mode,
                sDecimalSpinEdit_InjCan_Startbit,
                sDecimalSpinEdit_InjCan_Length,
                sDecimalSpinEdit_InjCan_Factor,
                sComboBox_InjCan_flag_Mode_Format,
                sDecimalSpinEdit_InjCan_Mode_Startbit,
                sDecimalSpinEdit_InjCan_Mode_Length,
                sDecimalSpinEdit_InjCan_Mode_Num,
                sDecimalSpinEdit_InjCan_Free};
    case 2:
        return {sGroupBox_PumpCan,
                AdvSpinEdit_PumpCan_Id,
                sComboBox_PumpCan_flag_Type,
                sComboBox_PumpCan_flag_Format,
                sComboBox_PumpCan_flag_Mode,
                sDecimalSpinEdit_PumpCan_Startbit,
                sDecimalSpinEdit_PumpCan_Length,
                sDecimalSpinEdit_PumpCan_Factor,
                sComboBox_PumpCan_flag_Mode_Format,
                sDecimalSpinEdit_PumpCan_Mode_Startbit,
                sDecimalSpinEdit_PumpCan_Mode_Length,
                sDecimalSpinEdit_PumpCan_Mode_Num,
                sDecimalSpinEdit_PumpCan_Free};
    default:
        return {sGroupBox_RpmCan,
                AdvSpinEdit_RpmCan_Id,
                sComboBox_RpmCan_flag_Type,
                sComboBox_RpmCan_flag_Format,
                sComboBox_RpmCan_flag_Mode,
                sDecimalSpinEdit_RpmCan_Startbit,
                sDecimalSpinEdit_RpmCan_Length,
                sDecimalSpinEdit_RpmCan_Factor,
                sComboBox_RpmCan_flag_Mode_Format,
                sDecimalSpinEdit_RpmCan_Mode_Startbit,
                sDecimalSpinEdit_RpmCan_Mode_Length,
                sDecimalSpinEdit_RpmCan_Mode_Num,
                sDecimalSpinEdit_RpmCan_Free};
    }
}

// Builds the controls, docks the scaling view, wires the handlers and binds the controls to the
// settings document, in an order each step depends on.
OptionsView::OptionsView(Session& session, SettingsDocument& settings, SettingsHistory& history,
                         OptionsSurroundings surroundings, WindowScale scale, QWidget* form)
    : QObject(form),
      session_(session),
      settings_(settings),
      history_(history),
      surroundings_(std::move(surroundings))
{
    // Must run first. The scaling view is parented to Panel_Options, and the later steps connect
    // and read the widgets created here.
    setupControls(form);
    // Docked in the view, over its pump settings.
    scalingView_ = new ScalingView(std::move(scale), surroundings_.messages, Panel_Options);
    // Comes after the scaling view is created, because it connects to scalingView_'s signals.
    connectHandlers();
    // Reads the designed controls into the document and marks that record kept, then routes edits
    // both ways.
    BindSettingsControls();
    // The history asks this view for the preset names through the lambda each time, so the lambda
    // relies on the view still existing.
    history_.setPresetNames([this] { return PresetNames(); });
    // History changes refresh the Undo and Redo buttons through ShowUndoRedo.
    connect(&history_, &SettingsHistory::changed, this, &OptionsView::ShowUndoRedo);
    // A control's edits are one step until the focus moves on. Bound to
    // the history itself: the window's widgets, whose deletion moves the
    // focus, outlive it.
    connect(qApp, &QApplication::focusChanged, &history_, &SettingsHistory::seal);
    // Called once directly so the buttons are right before any history change arrives.
    ShowUndoRedo();
}

// Wires the buttons, the scaling view's signals, and the list and indicator events.
void OptionsView::connectHandlers()
{
    // Connects a button's clicked signal to a member handler taking no arguments; the checked flag
    // is dropped.
    auto click = [this](QAbstractButton* b, void (OptionsView::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, handler);
    };
    click(Button_ok_Options_menu, &OptionsView::Button_ok_Options_menuClick);
    click(Button_Cancel_Options_menu, &OptionsView::Button_Cancel_Options_menuClick);
    click(Button_Undo, &OptionsView::Button_UndoClick);
    click(Button_Redo, &OptionsView::Button_RedoClick);
    click(Button_Scaling, &OptionsView::Button_ScalingClick);
    click(Button_Change_User_Access_level, &OptionsView::Button_Change_User_Access_levelClick);
    click(sButton1, &OptionsView::sButton1Click);
    click(Button_CAN_settings_Ok, &OptionsView::Button_CAN_settings_OkClick);
    click(Button_Import_DBC, &OptionsView::Button_Import_DBCClick);
    click(Button_Export_DBC, &OptionsView::Button_Export_DBCClick);
    // Closing the scaling view brings back both the option buttons and the pump group. restored
    // brings back only the group. saved hides the whole panel and passes the signal on.
    connect(scalingView_, &ScalingView::closed, this, [this] {
        ShowOptionsButtons(true);
        GroupBox_Pump_settings->setVisible(true);
    });
    connect(scalingView_, &ScalingView::restored, this, [this] { GroupBox_Pump_settings->setVisible(true); });
    connect(scalingView_, &ScalingView::saved, this, [this] {
        Panel_Options->setVisible(false);
        emit scalingSaved();
    });

    // Lists: a choice from the drop-down, typing into an editable list, and
    // leaving the list.
    connect(ComboBox_Load_input, &QComboBox::activated, this, &OptionsView::ComboBox_Load_inputChange);
    // lineEdit() exists only for an editable QComboBox. The list helper made this list editable,
    // so this connection depends on that.
    connect(ComboBox_Load_input->lineEdit(), &QLineEdit::textEdited, this, &OptionsView::ComboBox_Load_inputChange);
    // The filter catches this list's FocusOut, so leaving the list runs the check again.
    ComboBox_Load_input->installEventFilter(this);
    connect(ComboBox_CAN_Msg_preset_values, &QComboBox::activated, this,
            &OptionsView::ComboBox_CAN_Msg_preset_valuesChange);
    // Same as Load input: a typed edit or a chosen item both run the preset handler, and FocusOut
    // runs the exit handler.
    connect(ComboBox_CAN_Msg_preset_values->lineEdit(), &QLineEdit::textEdited, this,
            &OptionsView::ComboBox_CAN_Msg_preset_valuesChange);
    ComboBox_CAN_Msg_preset_values->installEventFilter(this);
    // Each mode list: a choice re-lays its row through CanModeChange. A press shows the drop-down
    // button again through eventFilter.
    for (int signal = 0; signal < 3; ++signal) {
        QComboBox* mode = canSignal(signal).mode;
        connect(mode, &QComboBox::activated, this, [this, signal] { CanModeChange(signal); });
        mode->installEventFilter(this);
    }
    // Only mouse releases on the "?" indicator matter; see MouseButtonRelease below.
    AdvSmoothStatusIndicator1->installEventFilter(this);
}

// Watches the installed widgets without consuming anything: it always returns false, so every
// event still reaches its widget.
bool OptionsView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // A release rather than a press triggers the indicator, so it fires once per click.
    case QEvent::MouseButtonRelease:
        if (watched == AdvSmoothStatusIndicator1)
            emit modeInformationRequested();
        break;
    case QEvent::MouseButtonPress:
        // Checks all three mode lists, so a press on any of them shows that signal's drop-down
        // button.
        for (int signal = 0; signal < 3; ++signal) {
            if (watched == canSignal(signal).mode)
                CanModeMouseDown(signal);
        }
        break;
    case QEvent::FocusOut: {
        // Leaving a list runs its check again; a box or the list's own
        // drop-down taking the focus is not leaving it.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Otherwise the warning box that ComboBox_Load_inputChange opens, by taking the focus,
        // would send another FocusOut and run the check again.
        const bool leaving = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        if (leaving && watched == ComboBox_Load_input)
            ComboBox_Load_inputChange();
        else if (leaving && watched == ComboBox_CAN_Msg_preset_values)
            ComboBox_CAN_Msg_preset_valuesExit();
        break;
    }
    default:
        break;
    }
    // Always false, so a FocusOut or press still reaches the combo box itself.
    return false;
}

// Resets what shows each time the view opens, and snapshots the record for Cancel.
void OptionsView::open()
{
    // The pump settings whenever the level lets them be read; another view
    // may have hidden them when the options view last closed.
    const AccessLevels levels = session_.levels();
    // Restricted means noAccess or dashboardOnly. The pump group then gives way to the "not
    // available" label.
    const bool restricted = levels.noAccess || levels.dashboardOnly;
    // The CAN box is always hidden on opening, so the view reopens on the pump group.
    GroupBox_CAN_settings->setVisible(false);
    GroupBox_Pump_settings->setVisible(!restricted);
    Label_settings_not_available->setVisible(restricted);
    ShowOptionsButtons(true);
    // The record as it was on opening; Cancel writes it back as one history step.
    openedWith_ = settings_.record();
    CheckBox_read_back->setChecked(session_.readBackAfterDownload());
    UpdateOkCaption();
    // Index 1 is "Injector", the same test ComboBox_Load_inputChange uses, so the lost-signal
    // controls match the list even before any edit.
    SetLostSignalEnabled(SelectedIndex(ComboBox_Load_input) != 1);
    Panel_Options->setVisible(true);
}

void OptionsView::close() { Panel_Options->setVisible(false); }

// isHidden() is true only when the panel itself was hidden. The view counts as open even if the
// window that holds it is not shown.
bool OptionsView::isOpen() const { return !Panel_Options->isHidden(); }

// With full access all six controls follow show. When restricted, Ok, Undo, Redo and read-back are
// hidden whatever show is. For example, dashboardOnly with show true leaves only Scaling and
// Cancel visible.
void OptionsView::ShowOptionsButtons(bool show)
{
    const AccessLevels levels = session_.levels();
    if (!levels.noAccess && !levels.dashboardOnly) {
        Button_Scaling->setVisible(show);
        CheckBox_read_back->setVisible(show);
        Button_ok_Options_menu->setVisible(show);
        Button_Cancel_Options_menu->setVisible(show);
        Button_Undo->setVisible(show);
        Button_Redo->setVisible(show);
    } else {
        Button_Scaling->setVisible(!levels.noAccess && show);
        CheckBox_read_back->setVisible(false);
        Button_ok_Options_menu->setVisible(false);
        Button_Cancel_Options_menu->setVisible(show);
        Button_Undo->setVisible(false);
        Button_Redo->setVisible(false);
    }
    // The Ok caption follows the session's online state each time the buttons are shown.
    UpdateOkCaption();
}

void OptionsView::UpdateOkCaption()
{
    // Online, Ok sends to the ECU; offline it only closes the view.
    Button_ok_Options_menu->setText(session_.online() ? QStringLiteral("&Send to ECU") : QStringLiteral("&Ok"));
}

void OptionsView::Button_ok_Options_menuClick()
{
    // Typed list text blocks Ok only online. Offline, Ok closes the view whatever the lists hold.
    if (session_.online() && RefuseTypedListText())
        return; // the view stays open to choose from the list
    Panel_Options->setVisible(false);
    GroupBox_Pump_settings->setVisible(true);
    // The pump group is shown again before accepted is emitted, since another view may have hidden
    // it.
    emit accepted();
}

void OptionsView::Button_Cancel_Options_menuClick()
{
    // While the scaling group is shown, Cancel acts as the scaling group's own Cancel and leaves
    // the options open.
    if (scalingView_->sGroupBox_Scaling->isVisible()) {
        scalingView_->Button_Cancel_Scaling_mainClick(); // the group first, as its own Cancel
        return;
    }
    {
        // One step, which Undo takes back like any other.
        const SettingsHistory::Step step(history_, QStringLiteral("Options view cancelled"));
        // setRecord inside the step. The document's recordChanged then refreshes every control
        // through ShowSettings, and the whole restore is one undoable step.
        settings_.setRecord(openedWith_);
    }
    // Restores the read-back box from the session too, dropping any change made while the view was
    // open.
    CheckBox_read_back->setChecked(session_.readBackAfterDownload());
    Panel_Options->setVisible(false);
    emit cancelled();
}

void OptionsView::Button_ScalingClick()
{
    // Hides the option buttons and the pump group while the scaling view is open. Its closed and
    // restored signals bring them back.
    ShowOptionsButtons(false);
    GroupBox_Pump_settings->setVisible(false);
    scalingView_->open();
}

void OptionsView::Button_Change_User_Access_levelClick()
{
    // The same hiding as Scaling; the access level handling is left to whoever receives
    // accessLevelsRequested.
    ShowOptionsButtons(false);
    GroupBox_Pump_settings->setVisible(false);
    emit accessLevelsRequested();
}

void OptionsView::Button_UndoClick()
{
    // Undo and Redo do nothing while a transfer runs, so the record cannot change under it.
    if (!session_.transferRunning())
        history_.undo();
}

void OptionsView::Button_RedoClick()
{
    if (!session_.transferRunning())
        history_.redo();
}

void OptionsView::ShowUndoRedo()
{
    Button_Undo->setEnabled(history_.canUndo());
    Button_Redo->setEnabled(history_.canRedo());
    // Each tooltip names the step that would be undone or redone, or says there is none.
    Button_Undo->setToolTip(history_.canUndo() ? QStringLiteral("Undo: ") + history_.undoName()
                                               : QStringLiteral("Nothing to undo"));
    Button_Redo->setToolTip(history_.canRedo() ? QStringLiteral("Redo: ") + history_.redoName()
                                               : QStringLiteral("Nothing to redo"));
}

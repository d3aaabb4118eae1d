// SPDX-License-Identifier: GPL-3.0-or-later
// The overlay views on their own, and the separate windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "app/AuxWindows.h"
#include "app/views/AccessView.h"
#include "app/views/PortView.h"
#include "app/views/PumpTestView.h"
#include "app/views/ScalingView.h"
#include "app/views/ViewKit.h"
#include "harness/ScopedEnv.h"
#include "widgets/Fonts.h"
#include "widgets/Gauges.h"

namespace {
// The views on a plain window the size of the main window, with a stand-in
// for the options view.
struct ViewsFixture {
    QWidget form;
    // Owned by form through its parent, so it is deleted with the fixture; the scaling group is
    // built inside it rather than inside form.
    QWidget* options;
    // Gathers the four control sets into one object; each base has its own setupControls, so the
    // constructor must name the base in every call to pick the right one.
    struct Views : PumpTestControls, PortControls, AccessControls, ScalingControls {
    } ui;

    // Order matters: options must exist before ScalingControls::setupControls receives it, and
    // InstallDialogKeys runs last, when every view's controls already exist under form.
    ViewsFixture()
    {
        form.setObjectName(QStringLiteral("Form1"));
        form.resize(789, 754);
        options = new QWidget(&form);
        options->setObjectName(QStringLiteral("Panel_Options"));
        // With a height of 530, a scaling group docked at the bottom with height 147 lands at y
        // 383, which is the value RangesValuesAndPlaces expects.
        options->setGeometry(5, 0, 699, 530);
        // Kept hidden so the scaling group's buttons are not visible at first;
        // EscAndEnterPressTheMarkedButtons relies on that when it expects Esc and Enter to click
        // nothing.
        options->setVisible(false);
        // The pump test, port and access views go straight onto form, so their top groups report
        // "Form1" as their parent.
        ui.PumpTestControls::setupControls(&form);
        ui.PortControls::setupControls(&form);
        ui.AccessControls::setupControls(&form);
        // Only the scaling controls go under options, so sGroupBox_Scaling reports "Panel_Options"
        // as its parent.
        ui.ScalingControls::setupControls(options);
        InstallDialogKeys(&form);
    }
};

// Reads the visible caption by widget kind and returns an empty string for any other kind, such as
// sliders, frames and spin boxes; that is why their rows in the table expect "".
QString captionOf(const QObject* o)
{
    // QCheckBox derives from QAbstractButton, so check boxes are caught here and their text is
    // compared.
    if (auto* b = qobject_cast<const QAbstractButton*>(o))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(o))
        return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(o))
        return g->title();
    if (auto* e = qobject_cast<const QLineEdit*>(o))
        return e->text();
    // A combo box reports its current item, so the manual port list shows its first entry, "COM1",
    // as its caption.
    if (auto* c = qobject_cast<const QComboBox*>(o))
        return c->currentText();
    return QString();
}

// Sends only a key press, with no release; sendEvent delivers it at once, so any click it causes
// is already logged when this returns, and Qt passes a press the target ignores up to its parents.
void pressKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Counts the clicks of every push button of a window.
struct ClickLog {
    // Object names of the clicked buttons, in the order they were clicked.
    QStringList clicked;
    // Connects only the push buttons that exist when the log is built, searching form's children
    // at every depth; a button created later is never recorded.
    explicit ClickLog(QWidget* window)
    {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            QObject::connect(b, &QPushButton::clicked, [this, b] { clicked << b->objectName(); });
    }
    // Joins the recorded names with commas and starts over, so each check sees only the clicks
    // since the previous take; with no clicks it returns "".
    QString take()
    {
        const QString s = clicked.join(QLatin1Char(','));
        clicked.clear();
        return s;
    }
};
} // namespace

// Checks every control against one table row: its object name, a unique lookup, its class, its
// parent, its caption, whether it is hidden and whether it is checked; then it checks that no
// named control is left out of the table.
TEST(ViewsUi, EveryControlByNameKindCaptionAndVisibility)
{
    ViewsFixture f;
    const ViewsFixture::Views& u = f.ui;
    // NA marks rows whose checked state is not compared; Off and On are the expected isChecked
    // result for checkable buttons.
    enum Check { NA = -1, Off = 0, On = 1 };
    const struct Row {
        // The pointer held in the views struct, compared by identity with what a lookup by name
        // finds.
        QObject* member;
        const char* name;
        // A class name for QObject::inherits, so the expected kind may be a base class of the real
        // one.
        const char* kind;
        const char* parent;
        const char* caption;
        bool hidden; // hidden in the design, relative to its parent
        // One of the Check values; an int so that NA fits.
        int checked;
    } rows[] = {
        // pump test view
        {u.sGroupBox_Pump_test, "sGroupBox_Pump_test", "QGroupBox", "Form1", "Pump test", true, NA},
        {u.sTrackBar_Test_slider, "sTrackBar_Test_slider", "QSlider", "sGroupBox_Pump_test", "", false, NA},
        {u.sStickyLabel_test_slider_waarde, "sStickyLabel_test_slider_waarde", "QLabel", "sGroupBox_Pump_test", "0 %",
         false, NA},
        {u.sGroupBox2, "sGroupBox2", "QGroupBox", "sGroupBox_Pump_test", "Push the button to start the test", false,
         NA},
        {u.Panel_fuelpump, "Panel_fuelpump", "QFrame", "sGroupBox2", "", false, NA},
        {u.Label_fuelpump_continue, "Label_fuelpump_continue", "QLabel", "Panel_fuelpump", "continue", false, NA},
        {u.Label_fuelpump_test, "Label_fuelpump_test", "QLabel", "Panel_fuelpump", "test", false, NA},
        {u.SpeedButton_output_test_Fuel_pump, "SpeedButton_output_test_Fuel_pump", "PictureButton", "Panel_fuelpump",
         "", false, Off},
        {u.Panel_injectorflowtest, "Panel_injectorflowtest", "QFrame", "sGroupBox2", "", false, NA},
        {u.Label_flowtest_60_sec, "Label_flowtest_60_sec", "QLabel", "Panel_injectorflowtest", "  60 sec.", false, NA},
        {u.Label_flowtest_flow_test, "Label_flowtest_flow_test", "QLabel", "Panel_injectorflowtest", "flow test",
         false, NA},
        {u.SpeedButton_output_test_flowtest, "SpeedButton_output_test_flowtest", "PictureButton",
         "Panel_injectorflowtest", "", false, Off},
        {u.sArcGauge_pump_test_teller, "sArcGauge_pump_test_teller", "ArcGauge", "sGroupBox2", "", true, NA},
        {u.sButton2, "sButton2", "QPushButton", "sGroupBox_Pump_test", "Close", false, NA},
        // communication port view
        {u.GroupBox_set_communicationport, "GroupBox_set_communicationport", "QGroupBox", "Form1",
         "Communication port", true, NA},
        {u.Panel_set_communicationport, "Panel_set_communicationport", "QFrame", "GroupBox_set_communicationport", "",
         false, NA},
        {u.Label_set_communicationport, "Label_set_communicationport", "QLabel", "Panel_set_communicationport",
         "Port:", false, NA},
        {u.Edit_commport, "Edit_commport", "QLineEdit", "Panel_set_communicationport", "", false, NA},
        {u.Button_Auto_search_Com_port, "Button_Auto_search_Com_port", "QPushButton",
         "GroupBox_set_communicationport", "&Autosearch COM port", false, NA},
        {u.Button_Manual_select_Com_port, "Button_Manual_select_Com_port", "QPushButton",
         "GroupBox_set_communicationport", "&Manual select COM port", false, NA},
        {u.Button_open_device_manager, "Button_open_device_manager", "QPushButton", "GroupBox_set_communicationport",
         "Open device manager", false, NA},
        {u.Button_Save_set_communicationport, "Button_Save_set_communicationport", "QPushButton",
         "GroupBox_set_communicationport", "&Save", false, NA},
        {u.Button_Cancel_set_communicationport, "Button_Cancel_set_communicationport", "QPushButton",
         "GroupBox_set_communicationport", "&Cancel", false, NA},
        {u.Panel_searching_com_port, "Panel_searching_com_port", "QFrame", "GroupBox_set_communicationport", "", true,
         NA},
        {u.Label_searching_com_port, "Label_searching_com_port", "QLabel", "Panel_searching_com_port",
         "Searching Com port", false, NA},
        {u.Label_searching_please_wait, "Label_searching_please_wait", "QLabel", "Panel_searching_com_port",
         "please wait", false, NA},
        {u.Panel_manual_select_Com_port, "Panel_manual_select_Com_port", "QFrame", "GroupBox_set_communicationport",
         "", true, NA},
        {u.ComboBox_Manual_select_comport, "ComboBox_Manual_select_comport", "QComboBox",
         "Panel_manual_select_Com_port", "COM1", false, NA},
        {u.Button2, "Button2", "QPushButton", "Panel_manual_select_Com_port", "&Ok", false, NA},
        {u.Button_Cancel_manual_select_Com_port, "Button_Cancel_manual_select_Com_port", "QPushButton",
         "Panel_manual_select_Com_port", "&Cancel", false, NA},
        // access-level view
        {u.GroupBox_Settings, "GroupBox_Settings", "QGroupBox", "Form1", "User Access level settings", true, NA},
        {u.CheckBox_Motor_en_ECU_diagnostics_visible, "CheckBox_Motor_en_ECU_diagnostics_visible", "QCheckBox",
         "GroupBox_Settings", "Motor + system diagnostics visible", false, On},
        {u.CheckBox_Motor_en_ECU_diagnostics_resetable, "CheckBox_Motor_en_ECU_diagnostics_resetable", "QCheckBox",
         "GroupBox_Settings", "Motor + system diagnostics resetable", false, Off},
        {u.CheckBox_ECU_readonly, "CheckBox_ECU_readonly", "QCheckBox", "GroupBox_Settings", "ECU settings Readonly",
         false, Off},
        {u.CheckBox_Display_dashboard_only, "CheckBox_Display_dashboard_only", "QCheckBox", "GroupBox_Settings",
         "Display dashboard only", false, Off},
        {u.CheckBox_No_access_to_ECU, "CheckBox_No_access_to_ECU", "QCheckBox", "GroupBox_Settings",
         "No Access to ECU", false, Off},
        {u.Button_Change_password, "Button_Change_password", "QPushButton", "GroupBox_Settings", "Change &Password",
         false, NA},
        {u.Button_Send_to_ECU, "Button_Send_to_ECU", "QPushButton", "GroupBox_Settings", "&Send to ECU", false, NA},
        {u.Button_user_access_lever_settings, "Button_user_access_lever_settings", "QPushButton", "GroupBox_Settings",
         "&Cancel", false, NA},
        // password view
        {u.GroupBox_Change_password, "GroupBox_Change_password", "QGroupBox", "Form1", "Change password", true, NA},
        {u.Label_custompassword_txt, "Label_custompassword_txt", "QLabel", "GroupBox_Change_password",
         "Enter Password :", false, NA},
        {u.MaskEdit_Password, "MaskEdit_Password", "QLineEdit", "GroupBox_Change_password", "", false, NA},
        {u.Button_Change_password_OK, "Button_Change_password_OK", "QPushButton", "GroupBox_Change_password", "&Ok",
         false, NA},
        {u.Button_Change_password_Cancel, "Button_Change_password_Cancel", "QPushButton", "GroupBox_Change_password",
         "&Cancel", false, NA},
        // scaling group
        {u.sGroupBox_Scaling, "sGroupBox_Scaling", "QGroupBox", "Panel_Options", "Scaling", true, NA},
        {u.Label_New_PPI, "Label_New_PPI", "QLabel", "sGroupBox_Scaling", "Change from  96 PPI to :", false, NA},
        {u.sDecimalSpinEdit_New_PPI, "sDecimalSpinEdit_New_PPI", "QSpinBox", "sGroupBox_Scaling", "", false, NA},
        {u.Label_PPI, "Label_PPI", "QLabel", "sGroupBox_Scaling", "PPI", false, NA},
        {u.Label_Pixels_Per_Inch, "Label_Pixels_Per_Inch", "QLabel", "sGroupBox_Scaling", "(Pixels Per Inch)", false,
         NA},
        {u.Button_Change_scaling_main, "Button_Change_scaling_main", "QPushButton", "sGroupBox_Scaling", "Chan&ge",
         false, NA},
        {u.Button_Cancel_Scaling_main, "Button_Cancel_Scaling_main", "QPushButton", "sGroupBox_Scaling", "&Cancel",
         false, NA},
        {u.Panel_Scaling_in_Progress, "Panel_Scaling_in_Progress", "QFrame", "sGroupBox_Scaling", "", true, NA},
        {u.Label_please_wait, "Label_please_wait", "QLabel", "Panel_Scaling_in_Progress",
         "Scaling in Progress please wait.", false, NA},
        {u.Label_restart_the_program_after_that_txt, "Label_restart_the_program_after_that_txt", "QLabel",
         "Panel_Scaling_in_Progress", "(restart the program after saving)", false, NA},
        {u.Button_Save_Scaling, "Button_Save_Scaling", "QPushButton", "Panel_Scaling_in_Progress", "&Save", false, NA},
        {u.Button_Cancel_Scaling, "Button_Cancel_Scaling", "QPushButton", "Panel_Scaling_in_Progress", "&Cancel",
         false, NA},
    };

    // Loops over every row of the table.
    for (const Row& r : rows) {
        // Each failure message names the row's control.
        SCOPED_TRACE(r.name);
        // ASSERT returns from the whole test, so a null member stops all checks rather than
        // crashing on the calls below.
        ASSERT_NE(r.member, nullptr);
        EXPECT_EQ(r.member->objectName(), QLatin1String(r.name));
        // Searches form at every depth, which includes options; if two controls shared a name, the
        // first one found might not be this member and the check would fail.
        EXPECT_EQ(f.form.findChild<QObject*>(QLatin1String(r.name)), r.member) << "one control of this name";
        // inherits walks the meta-object chain, so a custom kind such as PictureButton or ArcGauge
        // only matches if that class carries its own meta-object.
        EXPECT_TRUE(r.member->inherits(r.kind)) << r.member->metaObject()->className();
        ASSERT_NE(r.member->parent(), nullptr);
        // Compares the parent by object name only, so a wrong parent that has the right name would
        // still pass.
        EXPECT_EQ(r.member->parent()->objectName(), QLatin1String(r.parent));
        EXPECT_EQ(captionOf(r.member), QString::fromUtf8(r.caption));
        // isHidden is true only for a widget hidden on its own, not one hidden because an ancestor
        // is, so children of the hidden top groups expect false. The cast assumes every row is a
        // widget.
        EXPECT_EQ(static_cast<QWidget*>(r.member)->isHidden(), r.hidden);
        if (r.checked != NA) {
            // Only rows with On or Off reach this cast, so those rows must be buttons.
            EXPECT_EQ(static_cast<QAbstractButton*>(r.member)->isChecked(), r.checked == On);
        }
    }
    // No control of the views goes unlisted.
    int named = 0;
    // Walks the five top groups that hold every control in the table.
    for (QWidget* top : {static_cast<QWidget*>(u.sGroupBox_Pump_test),
                         static_cast<QWidget*>(u.GroupBox_set_communicationport),
                         static_cast<QWidget*>(u.GroupBox_Settings), static_cast<QWidget*>(u.GroupBox_Change_password),
                         static_cast<QWidget*>(u.sGroupBox_Scaling)}) {
        // findChildren searches every depth, so nested panels and their labels are counted under
        // their top group.
        for (QWidget* w : top->findChildren<QWidget*>()) {
            // Skips unnamed widgets and the internal parts Qt names with a qt_ prefix, such as a
            // spin box's own line edit, since the table lists none of them.
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            ++named;
        }
        // Counts the top group itself, which findChildren does not return.
        ++named;
    }
    // The table holds 14 pump test rows, 16 port rows, 9 access rows, 5 password rows and 12
    // scaling rows, 56 in all; a named control missing from the table pushes the count above 56.
    EXPECT_EQ(named, int(std::size(rows)));
}

// Checks the ranges and starting values of the inputs and the exact placement of each view and
// overlay panel.
TEST(ViewsUi, RangesValuesAndPlaces)
{
    ViewsFixture f;
    const ViewsFixture::Views& u = f.ui;

    QSlider* s = u.sTrackBar_Test_slider;
    EXPECT_EQ(s->orientation(), Qt::Horizontal);
    EXPECT_EQ(s->minimum(), 0);
    EXPECT_EQ(s->maximum(), 100);
    EXPECT_EQ(s->value(), 0);
    EXPECT_EQ(s->singleStep(), 2);
    EXPECT_EQ(s->pageStep(), 10);
    EXPECT_EQ(s->tickInterval(), 10);
    // Any tick position is accepted, as long as ticks are drawn.
    EXPECT_NE(s->tickPosition(), QSlider::NoTicks);
    // The sticky label sits 10 pixels right of the slider, on its line.
    EXPECT_EQ(u.sStickyLabel_test_slider_waarde->x(), s->geometry().right() + 1 + 10);
    EXPECT_EQ(u.sStickyLabel_test_slider_waarde->y(), s->y());

    for (PictureButton* b : {u.SpeedButton_output_test_Fuel_pump, u.SpeedButton_output_test_flowtest}) {
        EXPECT_TRUE(b->isCheckable());
        EXPECT_EQ(b->size(), QSize(50, 50));
    }
    // The two buttons start from different image indexes; the Screenshots test changes the flow
    // test one when it is checked.
    EXPECT_EQ(u.SpeedButton_output_test_Fuel_pump->imageIndex(), 23);
    EXPECT_EQ(u.SpeedButton_output_test_flowtest->imageIndex(), 22);

    // The gauge counts up to 60 and starts at 0.
    EXPECT_EQ(u.sArcGauge_pump_test_teller->maximum(), 60);
    EXPECT_EQ(u.sArcGauge_pump_test_teller->position(), 0);
    EXPECT_EQ(u.sArcGauge_pump_test_teller->lineWidth(), 10);
    // The colour is compared as the plain integer the gauge stores.
    EXPECT_EQ(u.sArcGauge_pump_test_teller->progressColor(), 33023);

    EXPECT_TRUE(u.Edit_commport->isReadOnly());
    QStringList ports;
    for (int i = 0; i < u.ComboBox_Manual_select_comport->count(); ++i)
        ports << u.ComboBox_Manual_select_comport->itemText(i);
    // The order matters: it is the drop-down order, COM1 through COM10.
    EXPECT_EQ(ports, QString("COM1 COM2 COM3 COM4 COM5 COM6 COM7 COM8 COM9 COM10").split(' '));
    EXPECT_TRUE(u.ComboBox_Manual_select_comport->isEditable()) << "a port name can be typed";

    EXPECT_EQ(u.MaskEdit_Password->echoMode(), QLineEdit::Password);
    // The same limit of ten is exercised by typing in PasswordIsTypedInCapitalsUpToTenCharacters.
    EXPECT_EQ(u.MaskEdit_Password->maxLength(), 10);

    EXPECT_EQ(u.sDecimalSpinEdit_New_PPI->minimum(), 96);
    EXPECT_EQ(u.sDecimalSpinEdit_New_PPI->maximum(), 250);
    EXPECT_EQ(u.sDecimalSpinEdit_New_PPI->singleStep(), 1);
    EXPECT_EQ(u.sDecimalSpinEdit_New_PPI->value(), 96);
    // QSpinBox clamps to its range, so 300 is stored as the maximum, 250.
    u.sDecimalSpinEdit_New_PPI->setValue(300);
    EXPECT_EQ(u.sDecimalSpinEdit_New_PPI->value(), 250);

    // Each rectangle is in the coordinates of the widget's parent: the overlay panels are relative
    // to their group, the top groups to form, and the scaling group to options.
    const struct {
        QWidget* w;
        QRect geometry;
    } places[] = {
        {u.sGroupBox_Pump_test, QRect(13, 47, 676, 470)}, // clear of the comm-errors label at x 692
        {u.GroupBox_set_communicationport, QRect(196, 176, 321, 190)},
        {u.Panel_searching_com_port, QRect(3, 24, 315, 162)},
        {u.Panel_manual_select_Com_port, QRect(2, 29, 317, 159)},
        {u.GroupBox_Settings, QRect(188, 115, 360, 262)},
        {u.GroupBox_Change_password, QRect(196, 147, 321, 152)},
        // docked at the bottom of the options view
        {u.sGroupBox_Scaling, QRect(0, 530 - 147, 699, 147)},
        {u.Panel_Scaling_in_Progress, QRect(96, 18, 497, 126)},
    };
    // On failure the message names the widget.
    for (const auto& p : places)
        EXPECT_EQ(p.w->geometry(), p.geometry) << p.w->objectName().toStdString();
}

// Checks the layout: every view stays inside form's free area, every named child stays inside its
// parent in the designed font with room for its text, and the overlay panels fully cover what they
// hide.
TEST(ViewsUi, LayoutIsTidy)
{
    // Every control lies inside its parent, clear of the function keys
    // (x 712) and the dashboard (y 536), and its text fits.
    ViewsFixture f;
    const ViewsFixture::Views& u = f.ui;
    // The same five top groups as in the completeness check.
    for (QWidget* view : {static_cast<QWidget*>(u.sGroupBox_Pump_test),
                          static_cast<QWidget*>(u.GroupBox_set_communicationport),
                          static_cast<QWidget*>(u.GroupBox_Settings), static_cast<QWidget*>(u.GroupBox_Change_password),
                          static_cast<QWidget*>(u.sGroupBox_Scaling)}) {
        // mapTo gives the view's top-left corner in form coordinates, so the scaling group, placed
        // at (0,383) inside options at (5,0), maps to (5,383).
        const QRect inWindow(view->mapTo(&f.form, QPoint(0, 0)), view->size());
        // right() is the last column used, so 711 keeps column 712 free; the pump group, for
        // example, ends at 13 + 676 - 1 = 688.
        EXPECT_LE(inWindow.right(), 711) << view->objectName().toStdString();
        // A bottom of at most 535 keeps row 536 free; the scaling group ends at 383 + 147 - 1 =
        // 529.
        EXPECT_LE(inWindow.bottom(), 535) << view->objectName().toStdString();
        // Every named descendant, at any depth, is checked against its own direct parent.
        for (QWidget* w : view->findChildren<QWidget*>()) {
            // Skips unnamed and qt_ internal widgets, as the completeness check does.
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            SCOPED_TRACE(w->objectName().toStdString());
            // The rectangle is in parent coordinates, starting at (0,0) with the parent's size, so
            // a child that sticks out by even one pixel fails.
            EXPECT_TRUE(QRect(QPoint(0, 0), w->parentWidget()->size()).contains(w->geometry()));
            // The family is read from the widget itself, so a style or skin that replaces the font
            // is caught.
            EXPECT_EQ(w->font().family(), ArialFamily()) << "the designed font, also under the views' style";
            // Only labels, push buttons and check boxes carry text whose size hint means "the
            // whole text fits".
            if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w)) {
                EXPECT_LE(w->sizeHint().width(), w->width());
                EXPECT_LE(w->fontMetrics().height(), w->height());
            }
        }
    }
    // The progress panel covers everything the group shows beside it.
    for (QWidget* w : {static_cast<QWidget*>(u.Label_New_PPI), static_cast<QWidget*>(u.sDecimalSpinEdit_New_PPI),
                       static_cast<QWidget*>(u.Label_Pixels_Per_Inch),
                       static_cast<QWidget*>(u.Button_Change_scaling_main),
                       static_cast<QWidget*>(u.Button_Cancel_Scaling_main)})
        EXPECT_TRUE(u.Panel_Scaling_in_Progress->geometry().contains(w->geometry())) << w->objectName().toStdString();
    // The searching panel covers the view's buttons.
    for (QPushButton* b : {u.Button_Auto_search_Com_port, u.Button_Manual_select_Com_port,
                           u.Button_open_device_manager, u.Button_Save_set_communicationport,
                           u.Button_Cancel_set_communicationport})
        EXPECT_TRUE(u.Panel_searching_com_port->geometry().contains(b->geometry())) << b->objectName().toStdString();
}

// Types into the password field and checks the stored text, the ten-character limit and that the
// field never shows it in clear.
TEST(ViewsUi, PasswordIsTypedInCapitalsUpToTenCharacters)
{
    ViewsFixture f;
    QLineEdit* e = f.ui.MaskEdit_Password;
    const struct {
        const char* typed;
        const char* text;
    } cases[] = {
        {"abc", "ABC"},
        {"Secret12", "SECRET12"},
        {"abcdefghijKL", "ABCDEFGHIJ"},
        {"", ""},
    };
    // Each case starts from an empty field so the cases do not add up; insert goes through the
    // same limit as typing, so "abcdefghijKL", which is 12 characters, comes back as its first ten
    // in capitals, "ABCDEFGHIJ".
    for (const auto& c : cases) {
        e->clear();
        e->insert(QString::fromLatin1(c.typed));
        EXPECT_EQ(e->text(), QLatin1String(c.text)) << c.typed;
    }
    e->clear();
    e->insert(QStringLiteral("pw"));
    // In Password echo mode displayText holds mask characters while text holds what was typed, so
    // the two differ for any input that is not empty.
    EXPECT_NE(e->displayText(), e->text()) << "never shown in clear";
}

// Checks which button Esc and Enter click as overlays are shown, hidden and disabled, and that
// other keys click nothing.
TEST(ViewsUi, EscAndEnterPressTheMarkedButtons)
{
    ViewsFixture f;
    const ViewsFixture::Views& u = f.ui;
    // The key handling depends on which buttons are visible, and nothing counts as visible until
    // the window is shown.
    f.form.show();
    // Built after setup so it connects to every push button of every view.
    ClickLog log(&f.form);

    // Nothing marked is visible: the keys go by.
    pressKey(&f.form, Qt::Key_Escape);
    pressKey(&f.form, Qt::Key_Return);
    EXPECT_EQ(log.take(), "");

    // The scaling group in the options view.
    f.options->show();
    u.sGroupBox_Scaling->show();
    pressKey(u.sDecimalSpinEdit_New_PPI, Qt::Key_Escape); // travels up from the edit
    EXPECT_EQ(log.take(), "Button_Cancel_Scaling_main");
    pressKey(u.sDecimalSpinEdit_New_PPI, Qt::Key_Return);
    EXPECT_EQ(log.take(), "Button_Change_scaling_main");
    // The keypad's Enter is handled the same as Return.
    pressKey(&f.form, Qt::Key_Enter);
    EXPECT_EQ(log.take(), "Button_Change_scaling_main");

    // A tentative scale: the progress panel's buttons lie on top.
    u.Panel_Scaling_in_Progress->show();
    pressKey(&f.form, Qt::Key_Escape);
    EXPECT_EQ(log.take(), "Button_Cancel_Scaling");
    pressKey(&f.form, Qt::Key_Return);
    EXPECT_EQ(log.take(), "Button_Save_Scaling");
    // A hidden Save and a disabled Cancel no longer answer, so Return falls through to Change and
    // Esc to the main Cancel; one take gets both names because they were pressed in that order.
    u.Button_Save_Scaling->hide();
    u.Button_Cancel_Scaling->setEnabled(false);
    pressKey(&f.form, Qt::Key_Return);
    pressKey(&f.form, Qt::Key_Escape);
    EXPECT_EQ(log.take(), "Button_Change_scaling_main,Button_Cancel_Scaling_main")
        << "covered buttons answer when the panel's own cannot";
    // Hiding options takes the scaling buttons out of play before the port view is tried.
    f.options->hide();

    // The port view's Cancel answers Esc even under the searching panel.
    u.GroupBox_set_communicationport->show();
    pressKey(&f.form, Qt::Key_Escape);
    EXPECT_EQ(log.take(), "Button_Cancel_set_communicationport");
    // LayoutIsTidy shows this panel covers all five port buttons, yet Esc still reaches Cancel.
    u.Panel_searching_com_port->show();
    pressKey(&f.form, Qt::Key_Escape);
    EXPECT_EQ(log.take(), "Button_Cancel_set_communicationport");
    pressKey(&f.form, Qt::Key_Return);
    EXPECT_EQ(log.take(), "") << "the port view has no default button";
    // Other keys are left alone.
    pressKey(&f.form, Qt::Key_A);
    EXPECT_EQ(log.take(), "");
}

// Checks that Return clicks the focused button; skipped when the platform gives no focus, as some
// headless ones do.
TEST(ViewsUi, EnterPressesTheFocusedButton)
{
    ViewsFixture f;
    f.form.show();
    // Keyboard focus only takes effect in the active window, so setFocus would do nothing without
    // this.
    QApplication::setActiveWindow(&f.form);
    f.ui.GroupBox_set_communicationport->show();
    f.ui.Button_Manual_select_Com_port->setFocus();
    if (QApplication::focusWidget() != f.ui.Button_Manual_select_Com_port)
        GTEST_SKIP() << "the platform gives no focus";
    // Built after the focus is set up, so only the key press below can add a click.
    ClickLog log(&f.form);
    // The press goes to the focused button itself, not to the window.
    pressKey(f.ui.Button_Manual_select_Com_port, Qt::Key_Return);
    EXPECT_EQ(log.take(), "Button_Manual_select_Com_port");
}

// Grabs the panels and compares chosen pixels with the colours the skin should give each panel's
// background, border and text.
TEST(ViewsUi, TheSkinColoursTheViewsPanels)
{
    ViewsFixture f;
    const ViewsFixture::Views& u = f.ui;
    f.form.show();
    // Options must be shown for the scaling parts inside it to be drawn.
    f.options->show();
    // Shows the groups and panels that are hidden in the design, so they are drawn as they would
    // be in use.
    for (QWidget* w : {static_cast<QWidget*>(u.sGroupBox_Pump_test),
                       static_cast<QWidget*>(u.GroupBox_set_communicationport),
                       static_cast<QWidget*>(u.Panel_manual_select_Com_port), static_cast<QWidget*>(u.sGroupBox_Scaling),
                       static_cast<QWidget*>(u.Panel_Scaling_in_Progress)})
        w->show();
    // Lets pending polish and layout events run before anything is grabbed.
    QApplication::processEvents();

    // A point of the panel's own background or border, and the colour of
    // the text on it where it has its own.
    const struct {
        QWidget* panel;
        QPoint at;
        // The colour expected at the point "at", in the panel's own coordinates.
        QColor fill;
        // Rows without a label only check the fill.
        QLabel* text = nullptr;
        QColor textColour = {};
    } rows[] = {
        {u.Panel_fuelpump, {5, 100}, QColor(0x3c, 0x3c, 0x3c)},
        {u.Panel_injectorflowtest, {5, 100}, QColor(0x3c, 0x3c, 0x3c)},
        {u.Panel_set_communicationport, {5, 16}, Qt::black},
        {u.Panel_manual_select_Com_port, {5, 150}, Qt::black},
        {u.Panel_searching_com_port, {5, 5}, QColor(0xff, 0xff, 0x80), u.Label_searching_com_port, Qt::black},
        {u.Panel_Scaling_in_Progress, {5, 100}, QColor(0x2e, 0x2e, 0x2e), u.Label_restart_the_program_after_that_txt,
         QColor(0xff, 0x80, 0x00)},
        {u.Panel_Scaling_in_Progress, {0, 100}, QColor(0xff, 0x80, 0x00)}, // its border
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.panel->objectName().toStdString());
        // Renders the panel alone, so the point is in panel coordinates.
        const QImage picture = r.panel->grab().toImage();
        // Compares the colours as #rrggbb names, which ignores alpha and prints readably on
        // failure.
        EXPECT_EQ(picture.pixelColor(r.at).name().toStdString(), r.fill.name().toStdString());
        if (!r.text)
            continue;
        // The text's pixels nearest its colour are it, apart from smoothing
        // (clear of the panel's border).
        const QImage text = r.panel->grab(r.text->geometry().adjusted(2, 0, -2, 0)).toImage();
        // Smallest colour distance in the strip: the sum of the absolute red, green and blue
        // differences from the expected text colour.
        int nearest = INT_MAX;
        for (int y = 0; y < text.height(); ++y) {
            for (int x = 0; x < text.width(); ++x) {
                const QColor c = text.pixelColor(x, y);
                // For example, a smoothed pixel of (0xff,0x70,0x10) against (0xff,0x80,0x00) is 0
                // + 16 + 16 = 32 away.
                nearest = std::min(nearest, std::abs(c.red() - r.textColour.red()) +
                                                std::abs(c.green() - r.textColour.green()) +
                                                std::abs(c.blue() - r.textColour.blue()));
            }
        }
        // Passes when at least one pixel lies within 40 of the text colour, which allows for
        // anti-aliased glyph edges.
        EXPECT_LT(nearest, 40) << r.text->objectName().toStdString();
    }
}

// ------------------------------------------------------------- windows

TEST(AuxWindows, SplashLayoutAndClosing)
{
    // Checks the splash dialog's size, labels, picture and timer, then that each of its three ways
    // out accepts and hides it.
    TOKBottomDlg_openingsscherm d;
    EXPECT_EQ(d.size(), QSize(937, 250));
    EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
    // Orange under the labels, from the picture and the skin.
    const QColor corner = d.grab().toImage().pixelColor(930, 245);
    // Loose bounds rather than an exact colour, since the picture and the skin are blended at that
    // point.
    EXPECT_GT(corner.red(), 200);
    EXPECT_LT(corner.blue(), 80);
    const struct {
        QWidget* w;
        const char* name;
        const char* text;
        QPoint at;
    } rows[] = {
        {d.Label1, "Label1", "...", {9, 202}},
        {d.Label3, "Label3", "Version:", {9, 222}},
        {d.Label_versie, "Label_versie", "A1.05", {67, 223}},
        {d.OKBtn, "OKBtn", "OK", {465, 215}},
    };
    // Positions are relative to the dialog.
    for (const auto& r : rows) {
        EXPECT_EQ(r.w->objectName(), QLatin1String(r.name));
        EXPECT_EQ(captionOf(r.w), QLatin1String(r.text)) << r.name;
        EXPECT_EQ(r.w->pos(), r.at) << r.name;
    }
    EXPECT_EQ(d.OKBtn->size(), QSize(52, 22));
    EXPECT_TRUE(d.OKBtn->isDefault());
    // The picture reaches 2 pixels past the dialog's width and 1 past its height.
    EXPECT_EQ(d.Image1->geometry(), QRect(0, 0, 939, 251));
    EXPECT_FALSE(d.Image1->pixmap().isNull());
    for (QLabel* l : {d.Label1, d.Label3, d.Label_versie}) {
        EXPECT_TRUE(l->font().bold());
        EXPECT_EQ(l->font().pixelSize(), 12);
    }
    // Ten seconds.
    EXPECT_EQ(d.Timer1->interval(), 10000);
    // The timer is running before the dialog is shown.
    EXPECT_TRUE(d.Timer1->isActive()) << "runs from creation";

    // Each way out ends with OK: the timer's tick, the button, Esc.
    const std::function<void(TOKBottomDlg_openingsscherm&)> ways[] = {
        [](TOKBottomDlg_openingsscherm& s) { QMetaObject::invokeMethod(s.Timer1, "timeout"); },
        [](TOKBottomDlg_openingsscherm& s) { s.OKBtn->click(); },
        [](TOKBottomDlg_openingsscherm& s) { pressKey(&s, Qt::Key_Escape); },
    };
    // A fresh dialog for each way, so no result carries over from the previous one.
    for (const auto& way : ways) {
        TOKBottomDlg_openingsscherm s;
        s.show();
        // -1 is neither Accepted nor Rejected, so Accepted afterwards proves this way set it.
        s.setResult(-1);
        way(s);
        EXPECT_EQ(s.result(), QDialog::Accepted);
        // Accepting also closes the dialog.
        EXPECT_FALSE(s.isVisible());
    }
}

// Checks the mode information window's title, flags, colour, its read-only memo text line by line,
// and that the memo keeps filling the window after a resize.
TEST(AuxWindows, ModeInformationWindow)
{
    TForm3 w;
    EXPECT_EQ(w.windowTitle(), "Mode on input signals info:");
    EXPECT_EQ(w.size(), QSize(710, 534));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(60, 60, 60));
    EXPECT_EQ(w.sMemo1->objectName(), "sMemo1");
    EXPECT_TRUE(w.sMemo1->isReadOnly());
    EXPECT_EQ(w.sMemo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(w.sMemo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Split on newlines, 25 lines means the text has no trailing newline; one would add an empty
    // 26th line.
    const QStringList lines = w.sMemo1->toPlainText().split('\n');
    // ASSERT stops the test before the loop below could read past the end of lines.
    ASSERT_EQ(lines.size(), 25);
    // Line numbers start at 1 and are turned into indexes with e.line - 1.
    const struct {
        int line;
        const char* text;
    } expected[] = {
        {1, "Mode 0:"},
        {2, "Injector signal - active low"},
        {3, "If input continuous low - Max pump control"},
        {4, "If input continuous high - Min pump control"},
        {5, "Enable pin is activating pump - Signal low is active"},
        {6, "No action to CAN signals"},
        {7, ""},
        {8, "Mode 1:"},
        {9, "PWM signal - active high"},
        {10, "If input continuous high - Max pump control"},
        {11, "If input contionus low - Min pump control"},
        {12, "Enable pin is activating pump - Signal low is active"},
        {13, "No action to CAN signals"},
        {14, ""},
        {15, "Mode 2:"},
        {16, "PWM based on CAN message RPM and Injection time"},
        {17, "CAN time out after 100ms"},
        {18, "Enable pin is activating pump - Signal low is active"},
        {19, "If CAN connection is lost - Min pump control (if pump was enabled)"},
        {20, ""},
        {21, "Mode 3:"},
        {22, "PWM based on CAN message RPM and Injection time"},
        {23, "CAN time out after 100ms"},
        {24, "Pump enable signal CAN-bus controlled"},
        {25, "If CAN connection is lost - Max pump control (if pump was enabled)"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(lines[e.line - 1], QLatin1String(e.text)) << "line " << e.line;
    // The memo fills the window, also when the window changes height.
    w.show();
    // Only the height changes; processEvents lets the resize reach the memo's geometry.
    w.resize(710, 400);
    QApplication::processEvents();
    // rect() starts at (0,0) with the window's size, so the memo must sit at the origin and match
    // the window exactly.
    EXPECT_EQ(w.sMemo1->geometry(), w.rect());
}

// Checks that the shortcuts window names the log folder as a link that the window itself does not
// open, under two settings of XDG_STATE_HOME.
TEST(AuxWindows, ShortcutsWindowNamesTheLogFolder)
{
    // A temporary home folder, so the expected paths do not depend on the machine.
    QTemporaryDir home;
    ScopedEnv homeVar("HOME", QFile::encodeName(home.path()));
    // With the state variable set to "", the expected folder lies under the temporary home's
    // .local/state and is shown with a leading ~; with a path set, that path is used and shown in
    // full.
    const struct {
        QByteArray stateHome;
        QString shown, folder;
    } cases[] = {
        {"", "~/.local/state/qtx-tool/", home.path() + "/.local/state/qtx-tool/"},
        {"/var/tmp/state", "/var/tmp/state/qtx-tool/", "/var/tmp/state/qtx-tool/"},
    };
    for (const auto& c : cases) {
        // A new ScopedEnv for each case, made before the window.
        ScopedEnv state("XDG_STATE_HOME", c.stateHome);
        // Built inside the loop after the variables are set, so each window reads that case's
        // environment.
        TForm5 w;
        EXPECT_EQ(w.Label_log->text(), "Log for support");
        // The link target is the folder as a file URL and the visible text is the shortened form.
        EXPECT_EQ(w.Label_log_folder->text(),
                  "<a href=\"" + QUrl::fromLocalFile(c.folder).toString() + "\">" + c.shown + "</a>");
        EXPECT_EQ(w.Label_log_folder->toolTip(), c.folder);
        // With external links off, QLabel emits linkActivated instead of opening the link itself.
        EXPECT_FALSE(w.Label_log_folder->openExternalLinks()) << "the main window opens it, and says when it cannot";
        // altKeyRows[9] is the ALT + F4 key label, the last ALT row, so the log heading must sit
        // below every ALT row.
        EXPECT_GT(w.Label_log->y(), w.altKeyRows[9]->geometry().bottom());
        EXPECT_GT(w.Label_log_folder->y(), w.Label_log->geometry().bottom());
        // The folder label must end inside the window's last row.
        EXPECT_LE(w.Label_log_folder->geometry().bottom(), w.height() - 1);
    }
}

// Checks the shortcuts window's title, size, position and flags, the layout of its key rows, the
// F1 help signal, and that it can be closed and shown again.
TEST(AuxWindows, ShortcutsWindow)
{
    TForm5 w;
    EXPECT_EQ(w.windowTitle(), "Shortcuts commands");
    EXPECT_EQ(w.size(), QSize(302, 357)); // three rows taller for F6, F8 and F9
    EXPECT_EQ(w.pos(), QPoint(529, 280));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    // Only the system menu and its close box: without the customize hint a
    // window gets every button.
    EXPECT_TRUE(w.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes make the window fixed.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "nothing to maximise";
    // altKeyRows holds triples in order: key label, arrow, then description.
    const struct {
        QLabel* keys;
        QLabel* arrow;
        QLabel* text;
        int top;
        const char* keyText;
        const char* description;
    } rows[] = {
        {w.altKeyRows[0], w.altKeyRows[1], w.altKeyRows[2], 216, "ALT + S", "Upload         System to PC"},
        {w.altKeyRows[3], w.altKeyRows[4], w.altKeyRows[5], 232, "ALT + P", "Download    PC to System"},
        {w.altKeyRows[6], w.altKeyRows[7], w.altKeyRows[8], 256, "ALT + L", "Lock Program in System"},
        {w.altKeyRows[9], w.altKeyRows[10], w.altKeyRows[11], 287, "ALT + F4", "Close active window"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.keyText);
        EXPECT_EQ(r.keys->text(), QLatin1String(r.keyText));
        EXPECT_EQ(r.arrow->text(), "--->");
        EXPECT_EQ(r.text->text(), QLatin1String(r.description));
        // All three labels of a row share the row's top, with columns at x 8, 60 and 85.
        EXPECT_EQ(r.keys->pos(), QPoint(8, r.top));
        EXPECT_EQ(r.arrow->pos(), QPoint(60, r.top));
        EXPECT_EQ(r.text->pos(), QPoint(85, r.top));
        // The key text must end before the arrow starts.
        EXPECT_LT(r.keys->geometry().right(), r.arrow->x()) << "keys clear of the arrow";
        EXPECT_LT(r.arrow->geometry().right(), r.text->x());
        for (QLabel* l : {r.keys, r.arrow, r.text}) {
            EXPECT_TRUE(l->font().bold());
            // width() - 1 is the last column, 301 for this 302-wide window.
            EXPECT_LE(l->geometry().right(), w.width() - 1) << "fits the window";
        }
    }
    // Rows do not overlap.
    EXPECT_LE(w.altKeyRows[0]->geometry().bottom(), w.altKeyRows[3]->y());

    // The upper part lists the function keys, each row like the ALT rows.
    const char* functionKeys[][2] = {{"F1", "Help"},      {"F2", "Open file"}, {"F3", "Save file"},
                                     {"F4", "Settings"},  {"F5", "Pump test"}, {"F6", "Compare settings"}, {"F7", "Up/Download & Lock"},
                                     {"F8", "Record live data"}, {"F9", "Plot live data"}, {"F10", "Online / Offline"}};
    // Three labels per function key, 30 in all.
    ASSERT_EQ(w.functionKeyRows.size(), 3 * int(std::size(functionKeys)));
    // Starts from the heading's bottom, so the first key row must lie below the heading.
    int previousBottom = w.Label_function_keys->geometry().bottom();
    for (int i = 0; i < int(std::size(functionKeys)); ++i) {
        QLabel* keys = w.functionKeyRows[3 * i];
        EXPECT_EQ(keys->text(), QLatin1String(functionKeys[i][0]));
        EXPECT_EQ(w.functionKeyRows[3 * i + 1]->text(), "--->");
        EXPECT_EQ(w.functionKeyRows[3 * i + 2]->text(), QLatin1String(functionKeys[i][1]));
        EXPECT_EQ(keys->x(), 8);
        // Each row must start strictly below the previous one; the loop then moves the mark to
        // this row's bottom.
        EXPECT_GT(keys->y(), previousBottom) << functionKeys[i][0];
        previousBottom = keys->geometry().bottom();
    }
    // previousBottom now belongs to the F10 row, which must end above the ALT heading.
    EXPECT_LT(previousBottom, w.Label_alt_keys->y());
    EXPECT_LT(w.Label_alt_keys->geometry().bottom(), w.altKeyRows[0]->y()) << "the ALT rows below their heading";

    int help = 0;
    // The counter is captured by reference and outlives the window's use below.
    QObject::connect(&w, &TForm5::helpRequested, [&] { ++help; });
    pressKey(&w, Qt::Key_F2);
    EXPECT_EQ(help, 0);
    pressKey(&w, Qt::Key_F1);
    EXPECT_EQ(help, 1);
    // Shift+F1 must also count, so modifiers do not stop the help request.
    QKeyEvent shiftF1(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
    QApplication::sendEvent(&w, &shiftF1);
    EXPECT_EQ(help, 2) << "any modifiers";

    // Closing hides the window; it can be shown again.
    w.show();
    // close() returns true and hides the window without destroying it, so it can be shown again.
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    w.show();
    EXPECT_TRUE(w.isVisible());
}

// Checks the preset grid window's title, size, position, and the grid's 39 columns with their
// widths and empty editable preset cells.
TEST(AuxWindows, PresetGridWindow)
{
    TForm9 w;
    EXPECT_EQ(w.windowTitle(), "Form9");
    EXPECT_EQ(w.size(), QSize(963, 475));
    EXPECT_EQ(w.pos(), QPoint(184, 183));
    QTableWidget* g = w.AdvStringGrid_XLS_data;
    EXPECT_EQ(g->objectName(), "AdvStringGrid_XLS_data");
    // A title row and one preset row whose preset columns are empty.
    ASSERT_EQ(g->rowCount(), 2);
    ASSERT_EQ(g->columnCount(), 39);
    // Loops over all 39 columns of the preset row.
    for (int c = 0; c < 39; ++c) {
        // Column 0 is 30 wide, column 1 is 200, column 2 is 100, and every later one is 50; column
        // 5, for example, expects 50.
        EXPECT_EQ(g->columnWidth(c), c == 0 ? 30 : c == 1 ? 200 : c == 2 ? 100 : 50) << "column " << c;
        // Stops before item(1, c) could be used as a null pointer.
        ASSERT_NE(g->item(1, c), nullptr);
        EXPECT_TRUE(g->item(1, c)->text().isEmpty());
        // Each preset cell must be editable on its own, not only through the grid's edit triggers.
        EXPECT_TRUE(g->item(1, c)->flags() & Qt::ItemIsEditable);
    }
    EXPECT_NE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Writes pictures of the views and windows for a look by eye when
// QTX_SHOT_DIR names a folder.
TEST(ViewsUi, Screenshots)
{
    // An empty or unset variable skips the test.
    const QString dir = qEnvironmentVariable("QTX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set QTX_SHOT_DIR to write the pictures";
    // Creates any missing folders along the path; a failure here shows up as a failed save below.
    QDir().mkpath(dir);
    ViewsFixture f;
    ViewsFixture::Views& u = f.ui;
    // The grey fill matches the mode information window's colour checked earlier, so each picture
    // has a background behind the views.
    f.form.setAutoFillBackground(true);
    QPalette pal = f.form.palette();
    pal.setColor(QPalette::Window, QColor(60, 60, 60));
    f.form.setPalette(pal);
    f.form.show();

    struct Shot {
        const char* file;
        QWidget* view;
        // Runs before the view is shown, to put the view into the state being pictured.
        std::function<void()> prepare;
    };
    // The order matters because no prepare step is undone: comport_manual hides the searching
    // panel the previous shot showed, and scaling_progress relies on the scaling group shown by
    // the shot before it.
    const Shot shots[] = {
        {"pump_test.png", u.sGroupBox_Pump_test,
         [&] {
             // The label text is set by hand to match the slider value.
             u.sTrackBar_Test_slider->setValue(56);
             u.sStickyLabel_test_slider_waarde->setText("56 %");
             u.SpeedButton_output_test_flowtest->setChecked(true);
             // Changes the checked button's image index for the picture.
             u.SpeedButton_output_test_flowtest->setImageIndex(29);
             // Puts the gauge partway along and shows it, since it is hidden in the design.
             u.sArcGauge_pump_test_teller->setPosition(23);
             u.sArcGauge_pump_test_teller->show();
         }},
        {"comport.png", u.GroupBox_set_communicationport, [&] { u.Edit_commport->setText("COM3"); }},
        {"comport_searching.png", u.GroupBox_set_communicationport, [&] { u.Panel_searching_com_port->show(); }},
        {"comport_manual.png", u.GroupBox_set_communicationport,
         [&] {
             u.Panel_searching_com_port->hide();
             u.Panel_manual_select_Com_port->show();
         }},
        {"access_levels.png", u.GroupBox_Settings, [] {}},
        {"password.png", u.GroupBox_Change_password, [&] { u.MaskEdit_Password->setText("abc"); }},
        {"scaling.png", f.options, [&] { u.sGroupBox_Scaling->show(); }},
        {"scaling_progress.png", f.options, [&] { u.Panel_Scaling_in_Progress->show(); }},
    };
    // Takes the shots one after another.
    for (const Shot& s : shots) {
        s.prepare();
        s.view->show();
        QApplication::processEvents();
        // Grabs the whole form rather than the view, so each picture shows the view in its place
        // in the window.
        const QPixmap pm = f.form.grab();
        EXPECT_TRUE(pm.save(dir + "/" + s.file)) << s.file;
        // Hides the view again while its children keep the state set for it, which later shots of
        // the same view build on.
        s.view->hide();
    }

    TOKBottomDlg_openingsscherm splash;
    // Gives the first label a longer text than its default "...", to show how it fits.
    splash.Label1->setText("Quorvel Fuel pump controller Q-TX Fuel pump controller");
    EXPECT_TRUE(splash.grab().save(dir + "/splash.png"));
    // Each window is grabbed without being shown; grab renders it directly.
    TForm3 info;
    EXPECT_TRUE(info.grab().save(dir + "/mode_info.png"));
    TForm5 keys;
    EXPECT_TRUE(keys.grab().save(dir + "/shortcuts.png"));
    TForm9 grid;
    EXPECT_TRUE(grid.grab().save(dir + "/preset_grid.png"));
}

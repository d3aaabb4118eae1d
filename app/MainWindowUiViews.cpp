// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindowUiViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QValidator>

#include "link/Password.h"
#include "widgets/Fonts.h"
#include "widgets/Gauges.h"

namespace {
const char* const kDialogKey = "dialogKey";

template <class W>
W* make(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    QLabel* l = make<QLabel>(parent, name, x, y, w, h);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setAlignment(align);
    return l;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h)
{
    QPushButton* b = make<QPushButton>(parent, name, x, y, w, h);
    b->setText(caption);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QGroupBox* makeView(QWidget* parent, const char* name, const QString& title, int x, int y, int w, int h)
{
    QGroupBox* g = make<QGroupBox>(parent, name, x, y, w, h);
    g->setTitle(title);
    g->setFont(ArialPx(13));
    g->setProperty("overlay", true);
    g->setVisible(false);
    return g;
}


// The password edit shows capitals only, as the controller compares them,
// and takes only characters that are one byte each on the wire.
class PasswordValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        if (!IsPasswordText(input))
            return Invalid;
        input = input.toUpper();
        return Acceptable;
    }
};

// Esc and Enter for the window's buttons, as a dialog would have them: Esc
// presses the visible, enabled button marked "cancel"; Enter presses the
// focused button, else the one marked "default". A button hidden behind
// another view only answers when no uncovered one does.
class DialogKeys : public QObject {
public:
    explicit DialogKeys(QWidget* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != form_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* ke = static_cast<QKeyEvent*>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (ke->key() != Qt::Key_Escape && !enter)
            return false;
        if (enter) {
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            if (focused && focused->window() == form_ && focused->isVisible() && focused->isEnabled()) {
                focused->click();
                return true;
            }
        }
        QPushButton* target = candidate(enter ? "default" : "cancel");
        if (!target)
            return false;
        target->click();
        return true;
    }

private:
    bool uncovered(QPushButton* b) const
    {
        const QWidget* top = form_->childAt(b->mapTo(form_, b->rect().center()));
        return top == b || (top && b->isAncestorOf(top));
    }

    QPushButton* candidate(const char* role) const
    {
        QPushButton* covered = nullptr;
        for (QPushButton* b : form_->findChildren<QPushButton*>()) {
            if (b->property(kDialogKey).toString() != QLatin1String(role) || !b->isVisible() || !b->isEnabled())
                continue;
            if (uncovered(b))
                return b;
            if (!covered)
                covered = b;
        }
        return covered;
    }

    QWidget* form_;
};

// Under a style sheet Qt stops handing a parent's font down to its children;
// give each control its parent's font unless it has one of its own.
void handDownFonts(QWidget* view)
{
    for (QWidget* w : view->findChildren<QWidget*>()) {
        if (!w->testAttribute(Qt::WA_SetFont))
            w->setFont(w->parentWidget()->font());
    }
}

// A flat panel; its colours come from the skin, by name.
QFrame* makePanel(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* f = make<QFrame>(parent, name, x, y, w, h);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}
} // namespace

void MarkDialogKey(QPushButton* b, const char* role) { b->setProperty(kDialogKey, QLatin1String(role)); }

void MainWindowUiViews::setupViews(QWidget* form, QWidget* optionsPanel)
{
    // ---------------------------------------------------------- pump test
    // Ends left of the comm-errors label under the function keys.
    sGroupBox_Pump_test = makeView(form, "sGroupBox_Pump_test", QStringLiteral("Pump test"), 13, 47, 676, 470);

    sTrackBar_Test_slider = make<QSlider>(sGroupBox_Pump_test, "sTrackBar_Test_slider", 30, 50, 540, 40);
    sTrackBar_Test_slider->setOrientation(Qt::Horizontal);
    sTrackBar_Test_slider->setRange(0, 100);
    sTrackBar_Test_slider->setValue(0);
    sTrackBar_Test_slider->setSingleStep(2);
    sTrackBar_Test_slider->setPageStep(10);
    sTrackBar_Test_slider->setTickInterval(10);
    sTrackBar_Test_slider->setTickPosition(QSlider::TicksBelow);
    // Sticks to the slider's right end, 10 pixels away.
    sStickyLabel_test_slider_waarde =
        makeLabel(sGroupBox_Pump_test, "sStickyLabel_test_slider_waarde", QStringLiteral("0 %"),
                  sTrackBar_Test_slider->geometry().right() + 1 + 10, 50, 80, 40);
    sStickyLabel_test_slider_waarde->setFont(ArialPx(18, true));

    sGroupBox2 = make<QGroupBox>(sGroupBox_Pump_test, "sGroupBox2", 30, 110, 630, 280);
    sGroupBox2->setTitle(QStringLiteral("Push the button to start the test"));

    Panel_fuelpump = makePanel(sGroupBox2, "Panel_fuelpump", 50, 45, 160, 200);
    Label_fuelpump_continue = makeLabel(Panel_fuelpump, "Label_fuelpump_continue", QStringLiteral("continue"), 0, 24,
                                        160, 24, Qt::AlignCenter);
    Label_fuelpump_test =
        makeLabel(Panel_fuelpump, "Label_fuelpump_test", QStringLiteral("test"), 0, 48, 160, 24, Qt::AlignCenter);
    SpeedButton_output_test_Fuel_pump = make<PictureButton>(Panel_fuelpump, "SpeedButton_output_test_Fuel_pump", 55,
                                                            110, 50, 50);
    SpeedButton_output_test_Fuel_pump->setImageIndex(PictureButton::FuelPumpWhite);

    Panel_injectorflowtest = makePanel(sGroupBox2, "Panel_injectorflowtest", 240, 45, 160, 200);
    Label_flowtest_60_sec = makeLabel(Panel_injectorflowtest, "Label_flowtest_60_sec", QStringLiteral("  60 sec."), 0,
                                      24, 160, 24, Qt::AlignCenter);
    Label_flowtest_flow_test = makeLabel(Panel_injectorflowtest, "Label_flowtest_flow_test",
                                         QStringLiteral("flow test"), 0, 48, 160, 24, Qt::AlignCenter);
    SpeedButton_output_test_flowtest = make<PictureButton>(Panel_injectorflowtest, "SpeedButton_output_test_flowtest",
                                                           55, 110, 50, 50);
    SpeedButton_output_test_flowtest->setImageIndex(PictureButton::MeasuringCupWhite);
    for (QLabel* l : {Label_fuelpump_continue, Label_fuelpump_test, Label_flowtest_60_sec, Label_flowtest_flow_test})
        l->setFont(ArialPx(16, true));

    sArcGauge_pump_test_teller = make<ArcGauge>(sGroupBox2, "sArcGauge_pump_test_teller", 435, 50, 170, 170);
    sArcGauge_pump_test_teller->setMaximum(60);
    sArcGauge_pump_test_teller->setLineWidth(10);
    sArcGauge_pump_test_teller->setProgressColor(33023);
    sArcGauge_pump_test_teller->setVisible(false);

    sButton2 = makeButton(sGroupBox_Pump_test, "sButton2", QStringLiteral("Close"), 560, 415, 100, 32);

    // ------------------------------------------------- communication port
    GroupBox_set_communicationport = makeView(form, "GroupBox_set_communicationport",
                                              QStringLiteral("Communication port"), 196, 176, 321, 190);
    QGroupBox* port = GroupBox_set_communicationport;

    Panel_set_communicationport = makePanel(port, "Panel_set_communicationport", 3, 24, 315, 32);
    Label_set_communicationport =
        makeLabel(Panel_set_communicationport, "Label_set_communicationport", QStringLiteral("Port:"), 12, 4, 44, 24);
    Label_set_communicationport->setFont(ArialPx(13, true));
    Edit_commport = make<QLineEdit>(Panel_set_communicationport, "Edit_commport", 60, 4, 150, 24);
    Edit_commport->setReadOnly(true);

    Button_Auto_search_Com_port =
        makeButton(port, "Button_Auto_search_Com_port", QStringLiteral("&Autosearch COM port"), 12, 66, 186, 28);
    Button_Manual_select_Com_port =
        makeButton(port, "Button_Manual_select_Com_port", QStringLiteral("&Manual select COM port"), 12, 102, 186, 28);
    Button_open_device_manager =
        makeButton(port, "Button_open_device_manager", QStringLiteral("Open device manager"), 12, 138, 186, 28);
    Button_Save_set_communicationport =
        makeButton(port, "Button_Save_set_communicationport", QStringLiteral("&Save"), 212, 66, 96, 28);
    Button_Cancel_set_communicationport =
        makeButton(port, "Button_Cancel_set_communicationport", QStringLiteral("&Cancel"), 212, 102, 96, 28);
    MarkDialogKey(Button_Cancel_set_communicationport, "cancel");

    // Covers the buttons while the search runs.
    Panel_searching_com_port = makePanel(port, "Panel_searching_com_port", 3, 24, 315, 162);
    Label_searching_com_port = makeLabel(Panel_searching_com_port, "Label_searching_com_port",
                                         QStringLiteral("Searching Com port"), 0, 50, 315, 26, Qt::AlignCenter);
    Label_searching_please_wait = makeLabel(Panel_searching_com_port, "Label_searching_please_wait",
                                            QStringLiteral("please wait"), 0, 80, 315, 22, Qt::AlignCenter);
    Label_searching_com_port->setFont(ArialPx(16, true));
    Label_searching_please_wait->setFont(ArialPx(13, true));
    Panel_searching_com_port->setVisible(false);

    // Docked at the bottom of the view.
    Panel_manual_select_Com_port = makePanel(port, "Panel_manual_select_Com_port", 2, 29, 317, 159);
    ComboBox_Manual_select_comport =
        make<QComboBox>(Panel_manual_select_Com_port, "ComboBox_Manual_select_comport", 30, 50, 160, 28);
    // A port name can be typed as well as picked.
    ComboBox_Manual_select_comport->setEditable(true);
    ComboBox_Manual_select_comport->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 1; i <= 10; ++i)
        ComboBox_Manual_select_comport->addItem(QStringLiteral("COM%1").arg(i));
    ComboBox_Manual_select_comport->setCurrentIndex(0);
    Button2 = makeButton(Panel_manual_select_Com_port, "Button2", QStringLiteral("&Ok"), 210, 50, 80, 28);
    Panel_manual_select_Com_port->setVisible(false);
    // The port name stays in sight above the manual selection; the search
    // covers both.
    Panel_set_communicationport->raise();
    Panel_searching_com_port->raise();

    // ------------------------------------------------------- access levels
    GroupBox_Settings = makeView(form, "GroupBox_Settings", QStringLiteral("User Access level settings"), 188, 115,
                                 360, 262);
    auto box = [this](const char* name, const QString& caption, int row, bool checked) {
        QCheckBox* c = make<QCheckBox>(GroupBox_Settings, name, 24, 34 + row * 30, 310, 24);
        c->setText(caption);
        c->setChecked(checked);
        return c;
    };
    CheckBox_Motor_en_ECU_diagnostics_visible = box("CheckBox_Motor_en_ECU_diagnostics_visible",
                                                    QStringLiteral("Motor + system diagnostics visible"), 0, true);
    CheckBox_Motor_en_ECU_diagnostics_resetable = box("CheckBox_Motor_en_ECU_diagnostics_resetable",
                                                      QStringLiteral("Motor + system diagnostics resetable"), 1, false);
    CheckBox_ECU_readonly = box("CheckBox_ECU_readonly", QStringLiteral("ECU settings Readonly"), 2, false);
    CheckBox_Display_dashboard_only =
        box("CheckBox_Display_dashboard_only", QStringLiteral("Display dashboard only"), 3, false);
    CheckBox_No_access_to_ECU = box("CheckBox_No_access_to_ECU", QStringLiteral("No Access to ECU"), 4, false);
    Button_Change_password =
        makeButton(GroupBox_Settings, "Button_Change_password", QStringLiteral("Change &Password"), 14, 214, 132, 30);
    Button_Send_to_ECU =
        makeButton(GroupBox_Settings, "Button_Send_to_ECU", QStringLiteral("&Send to ECU"), 156, 214, 112, 30);
    Button_user_access_lever_settings = makeButton(GroupBox_Settings, "Button_user_access_lever_settings",
                                                   QStringLiteral("&Cancel"), 278, 214, 68, 30);

    // ------------------------------------------------------------ password
    GroupBox_Change_password =
        makeView(form, "GroupBox_Change_password", QStringLiteral("Change password"), 196, 147, 321, 152);
    Label_custompassword_txt = makeLabel(GroupBox_Change_password, "Label_custompassword_txt",
                                         QStringLiteral("Enter Password :"), 20, 30, 280, 22);
    Label_custompassword_txt->setFont(ArialPx(13, true));
    MaskEdit_Password = make<QLineEdit>(GroupBox_Change_password, "MaskEdit_Password", 20, 56, 281, 28);
    MaskEdit_Password->setEchoMode(QLineEdit::Password);
    MaskEdit_Password->setMaxLength(10);
    MaskEdit_Password->setValidator(new PasswordValidator(MaskEdit_Password));
    Button_Change_password_OK =
        makeButton(GroupBox_Change_password, "Button_Change_password_OK", QStringLiteral("&Ok"), 111, 104, 90, 30);
    Button_Change_password_Cancel = makeButton(GroupBox_Change_password, "Button_Change_password_Cancel",
                                               QStringLiteral("&Cancel"), 211, 104, 90, 30);

    // ------------------------------------------------------------- scaling
    // Docked at the bottom of the options view.
    const int scalingTop = optionsPanel->height() > 147 ? optionsPanel->height() - 147 : 0;
    sGroupBox_Scaling = makeView(optionsPanel, "sGroupBox_Scaling", QStringLiteral("Scaling"), 0, scalingTop, 699, 147);
    Label_New_PPI = makeLabel(sGroupBox_Scaling, "Label_New_PPI", QStringLiteral("Change from  96 PPI to :"), 100, 38,
                              190, 26, Qt::AlignRight | Qt::AlignVCenter);
    sDecimalSpinEdit_New_PPI = make<QSpinBox>(sGroupBox_Scaling, "sDecimalSpinEdit_New_PPI", 300, 38, 80, 26);
    sDecimalSpinEdit_New_PPI->setRange(96, 250);
    sDecimalSpinEdit_New_PPI->setSingleStep(1);
    sDecimalSpinEdit_New_PPI->setValue(96);
    Label_PPI = makeLabel(sGroupBox_Scaling, "Label_PPI", QStringLiteral("PPI"), 390, 38, 34, 26);
    Label_Pixels_Per_Inch =
        makeLabel(sGroupBox_Scaling, "Label_Pixels_Per_Inch", QStringLiteral("(Pixels Per Inch)"), 426, 38, 150, 26);
    Button_Change_scaling_main =
        makeButton(sGroupBox_Scaling, "Button_Change_scaling_main", QStringLiteral("Chan&ge"), 240, 92, 100, 30);
    Button_Cancel_Scaling_main =
        makeButton(sGroupBox_Scaling, "Button_Cancel_Scaling_main", QStringLiteral("&Cancel"), 352, 92, 100, 30);
    MarkDialogKey(Button_Change_scaling_main, "default");
    MarkDialogKey(Button_Cancel_Scaling_main, "cancel");

    // Covers the group's own controls while a new scale is tried.
    Panel_Scaling_in_Progress = makePanel(sGroupBox_Scaling, "Panel_Scaling_in_Progress", 96, 18, 497, 126);
    Label_please_wait = makeLabel(Panel_Scaling_in_Progress, "Label_please_wait",
                                  QStringLiteral("Scaling in Progress please wait."), 0, 12, 497, 26, Qt::AlignCenter);
    Label_please_wait->setFont(ArialPx(16, true));
    Label_restart_the_program_after_that_txt =
        makeLabel(Panel_Scaling_in_Progress, "Label_restart_the_program_after_that_txt",
                  QStringLiteral("(restart the program after saving)"), 0, 42, 497, 22, Qt::AlignCenter);
    Button_Save_Scaling =
        makeButton(Panel_Scaling_in_Progress, "Button_Save_Scaling", QStringLiteral("&Save"), 140, 80, 100, 30);
    Button_Cancel_Scaling =
        makeButton(Panel_Scaling_in_Progress, "Button_Cancel_Scaling", QStringLiteral("&Cancel"), 257, 80, 100, 30);
    MarkDialogKey(Button_Save_Scaling, "default");
    MarkDialogKey(Button_Cancel_Scaling, "cancel");
    Panel_Scaling_in_Progress->setVisible(false);

    for (QWidget* view : {static_cast<QWidget*>(sGroupBox_Pump_test), static_cast<QWidget*>(GroupBox_set_communicationport),
                          static_cast<QWidget*>(GroupBox_Settings), static_cast<QWidget*>(GroupBox_Change_password),
                          static_cast<QWidget*>(sGroupBox_Scaling)})
        handDownFonts(view);

    form->installEventFilter(new DialogKeys(form));
}

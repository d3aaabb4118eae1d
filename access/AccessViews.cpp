// The access-level view and the password view: login, password change and
// level change, all checked by the controller. No password is kept on the PC
// beyond the dialogue that needs it.
#include "app/TForm1.h"
#include "platform/ComPort.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kEnterPassword = QStringLiteral("Enter Password :");
const QString kEnterOld = QStringLiteral("Enter Old Password :");
const QString kEnterNew = QStringLiteral("Enter New Password :");
const QString kReenterNew = QStringLiteral("Re-enter New Password :");
} // namespace

void TForm1::ClearPasswordField()
{
    ui.MaskEdit_Password->clear();
    if (ui.MaskEdit_Password->isVisible())
        ui.MaskEdit_Password->setFocus();
}

void TForm1::Button_Change_User_Access_levelClick()
{
    ShowOptionsButtons(false);
    ui.GroupBox_Pump_settings->setVisible(false);
    ui.GroupBox_Change_password->setTitle(QStringLiteral("Password"));
    ui.Label_custompassword_txt->setText(kEnterPassword);
    // Offline the levels can be looked at, but nothing can reach the
    // controller: neither new levels nor a new password.
    const bool linked = IsOnline() && port_->isOpen();
    ui.Button_Send_to_ECU->setEnabled(linked);
    ui.Button_Change_password->setEnabled(linked);
    if (linked) {
        ui.GroupBox_Change_password->setVisible(true);
        ClearPasswordField();
    } else {
        ui.GroupBox_Settings->setVisible(true);
    }
}

void TForm1::Button_Change_password_OKClick()
{
    const QString text = ui.MaskEdit_Password->text();
    if (text.isEmpty()) {
        Box(MsgIcon::Warning, QStringLiteral("Password can't be empty\r\r\nplease try again"));
        ClearPasswordField();
        return;
    }
    if (!ui.GroupBox_Settings->isVisible()) {
        link_.checkPassword(text);
        return;
    }
    const QString prompt = ui.Label_custompassword_txt->text();
    if (prompt == kEnterOld) {
        link_.checkPassword(text);
    } else if (prompt == kEnterNew) {
        PendingNewPassword = text;
        ClearPasswordField();
        ui.Label_custompassword_txt->setText(kReenterNew);
    } else if (prompt == kReenterNew) {
        if (text != PendingNewPassword) {
            PendingNewPassword.clear(); // back to "Enter New Password :", which replaces it
            Box(MsgIcon::Warning, QStringLiteral("New password is not correct !!!\r\r\nplease try again"));
            ClearPasswordField();
            ui.Label_custompassword_txt->setText(kEnterNew);
        } else {
            // Kept until the controller accepts it: after a refusal the same
            // password may be typed again at this step.
            link_.changePassword(text);
        }
    }
}

void TForm1::MaskEdit_PasswordKeyDown(int key)
{
    if (key == 13 && ui.GroupBox_Change_password->isVisible())
        Button_Change_password_OKClick();
}

void TForm1::Button_Change_passwordClick()
{
    PendingNewPassword.clear(); // a new change starts from the old password
    ui.Label_custompassword_txt->setText(kEnterOld);
    ui.GroupBox_Change_password->setTitle(QStringLiteral("Change Password"));
    ui.GroupBox_Change_password->setVisible(true);
    ClearPasswordField();
}

void TForm1::Button_Send_to_ECUClick()
{
    if (DashboardOnly() && !ui.CheckBox_Motor_en_ECU_diagnostics_visible->isChecked() &&
        ui.CheckBox_Motor_en_ECU_diagnostics_resetable->isChecked()) {
        Box(MsgIcon::Warning, QStringLiteral("This combination is not possible !!!"));
        return;
    }
    if (DashboardOnly())
        ui.CheckBox_ECU_readonly->setChecked(true);
    link_.sendAccessLevel(PackAccessWord());
}

void TForm1::Button_Change_password_CancelClick()
{
    PendingNewPassword.clear();
    ui.MaskEdit_Password->clear();
    ui.GroupBox_Settings->setVisible(false);
    ui.GroupBox_Change_password->setVisible(false);
    ui.Panel_Options->setVisible(false);
    EnableFunctionKeys(true);
    link_.resumePolling();
}

void TForm1::ApplyAccessChange()
{
    if (ApplyRestrictedLevel())
        return;
    ui.sBitBtn_options_F4->setEnabled(true);
    link_.stop();
    ui.Gauge_up_down_loading->setPosition(0);
    ui.GroupBox_gauge_up_down_loading->setVisible(true);
    link_.schedule(LinkAction::Connect);
}

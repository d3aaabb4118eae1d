// SPDX-License-Identifier: GPL-3.0-or-later
// The access-level view and the password view over the session's access
// dialogue: the views show its step, the buttons and the field forward to it.
#include "app/TForm1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TForm1::ShowAccessLevels(const AccessLevels& levels)
{
    // Set from code: the dashboard-only click rule does not run here.
    const QSignalBlocker b(ui.CheckBox_Display_dashboard_only);
    ui.CheckBox_No_access_to_ECU->setChecked(levels.noAccess);
    ui.CheckBox_Display_dashboard_only->setChecked(levels.dashboardOnly);
    ui.CheckBox_ECU_readonly->setChecked(levels.ecuReadonly);
    ui.CheckBox_Motor_en_ECU_diagnostics_resetable->setChecked(levels.diagnosticsResetable);
    ui.CheckBox_Motor_en_ECU_diagnostics_visible->setChecked(levels.diagnosticsVisible);
}

AccessLevels TForm1::AccessLevelsTicked() const
{
    AccessLevels l{};
    l.diagnosticsVisible = ui.CheckBox_Motor_en_ECU_diagnostics_visible->isChecked();
    l.diagnosticsResetable = ui.CheckBox_Motor_en_ECU_diagnostics_resetable->isChecked();
    l.ecuReadonly = ui.CheckBox_ECU_readonly->isChecked();
    l.dashboardOnly = ui.CheckBox_Display_dashboard_only->isChecked();
    l.noAccess = ui.CheckBox_No_access_to_ECU->isChecked();
    return l;
}

void TForm1::CheckBox_Display_dashboard_onlyClick()
{
    if (ui.CheckBox_Display_dashboard_only->isChecked())
        ui.CheckBox_ECU_readonly->setChecked(true);
}

void TForm1::ShowAccessStep(AccessDialogue::Step step)
{
    using Step = AccessDialogue::Step;
    const bool passwordView = step != Step::Closed && step != Step::Levels;
    if (passwordView) {
        ui.GroupBox_Change_password->setTitle(step == Step::Login ? QStringLiteral("Password")
                                                                  : QStringLiteral("Change Password"));
        ui.Label_custompassword_txt->setText(AccessDialogue::prompt(step));
    } else {
        // Nothing typed stays in a field that is not shown.
        ui.MaskEdit_Password->clear();
    }
    ui.GroupBox_Change_password->setVisible(passwordView);
    ui.GroupBox_Settings->setVisible(step != Step::Closed && step != Step::Login);
    if (step == Step::Closed) {
        ui.Panel_Options->setVisible(false);
        EnableFunctionKeys(true);
        // Ticked and not sent is not in force.
        ShowAccessLevels(session_.levels());
    }
}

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
    AccessDialogue& access = session_.access();
    access.openLogin();
    // Offline neither new levels nor a new password can reach the controller.
    ui.Button_Send_to_ECU->setEnabled(access.linked());
    ui.Button_Change_password->setEnabled(access.linked());
}

void TForm1::Button_Change_password_OKClick() { session_.access().enter(ui.MaskEdit_Password->text()); }

void TForm1::MaskEdit_PasswordKeyDown(int key)
{
    if (key == 13 && ui.GroupBox_Change_password->isVisible())
        Button_Change_password_OKClick();
}

void TForm1::Button_Change_passwordClick() { session_.access().startPasswordChange(); }

void TForm1::Button_Send_to_ECUClick()
{
    if (const std::optional<AccessLevels> sent = session_.access().sendLevels(AccessLevelsTicked()))
        ShowAccessLevels(*sent);
}

void TForm1::Button_Change_password_CancelClick() { session_.access().cancel(); }

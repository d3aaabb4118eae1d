// The five access-level check boxes and the access word they stand for.
#include "access/AccessWord.h"
#include "app/TForm1.h"

#include <QCheckBox>

void TForm1::UnpackAccessWord(int word)
{
    const AccessLevels l = ::UnpackAccessWord(word);
    // Set from code: the dashboard-only click rule does not run here.
    const QSignalBlocker b(ui.CheckBox_Display_dashboard_only);
    ui.CheckBox_No_access_to_ECU->setChecked(l.noAccess);
    ui.CheckBox_Display_dashboard_only->setChecked(l.dashboardOnly);
    ui.CheckBox_ECU_readonly->setChecked(l.ecuReadonly);
    ui.CheckBox_Motor_en_ECU_diagnostics_resetable->setChecked(l.diagnosticsResetable);
    ui.CheckBox_Motor_en_ECU_diagnostics_visible->setChecked(l.diagnosticsVisible);
}

int TForm1::PackAccessWord() const
{
    AccessLevels l{};
    l.diagnosticsVisible = ui.CheckBox_Motor_en_ECU_diagnostics_visible->isChecked();
    l.diagnosticsResetable = ui.CheckBox_Motor_en_ECU_diagnostics_resetable->isChecked();
    l.ecuReadonly = ui.CheckBox_ECU_readonly->isChecked();
    l.dashboardOnly = ui.CheckBox_Display_dashboard_only->isChecked();
    l.noAccess = ui.CheckBox_No_access_to_ECU->isChecked();
    return ::PackAccessWord(l);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "app/AuxWindows.h"
#include "app/SerialPortsDialog.h"
#include "app/TForm1.h"
#include "widgets/Gauges.h"
#include "widgets/SkinScaling.h"
#include "app/views/PumpTestView.h"
#include "app/views/AccessView.h"
#include "app/views/PortView.h"
#include "app/views/ScalingView.h"
#include "app/views/TransferMenu.h"
#include "app/views/OptionsView.h"
#include "app/DbcSignalDialog.h"
#include "app/WritePreviewDialog.h"
#include "settings/DbcSignals.h"

namespace {
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}
} // namespace

QStringList SaveScreenshots(TForm1& f, const QString& folder)
{
    QDir().mkpath(folder);
    QStringList written;
    auto shot = [&](QWidget* w, const QString& name) {
        settle();
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (w->grab().save(path))
            written << path;
    };

    shot(&f, QStringLiteral("main_online"));

    f.sBitBtn_options_F4Click();
    shot(&f, QStringLiteral("options"));
    f.optionsView().sButton1Click();
    shot(&f, QStringLiteral("can_settings"));
    f.optionsView().Button_CAN_settings_OkClick();
    f.optionsView().Button_ScalingClick();
    shot(&f, QStringLiteral("scaling"));
    // To the scale in effect: Save and Cancel offered, nothing changes.
    f.scalingView().Button_Change_scaling_mainClick();
    shot(&f, QStringLiteral("scaling_progress"));
    f.scalingView().Button_Cancel_ScalingClick();
    f.scalingView().Button_Cancel_Scaling_mainClick();
    f.optionsView().Button_Change_User_Access_levelClick();
    shot(&f, QStringLiteral("password"));
    f.accessView().GroupBox_Change_password->setVisible(false);
    f.accessView().GroupBox_Settings->setVisible(true);
    shot(&f, QStringLiteral("access_levels"));
    f.accessView().Button_Change_password_CancelClick();

    f.sBitBtn_comportClick();
    shot(&f, QStringLiteral("communication_port"));
    f.portView().Button_Manual_select_Com_portClick();
    shot(&f, QStringLiteral("communication_port_manual"));
    f.portView().Button2Click();
    SerialPortsDialog ports(SerialPortDetails, &f);
    ScaleWindow(&ports, f.CurrentScale);
    shot(&ports, QStringLiteral("serial_ports"));
    f.portView().Button_Cancel_set_communicationportClick();

    f.sBitBtn_Pump_test_F5Click();
    f.pumpTestView().sTrackBar_Test_slider->setValue(40);
    f.pumpTestView().sArcGauge_pump_test_teller->setPosition(23);
    f.pumpTestView().sArcGauge_pump_test_teller->setVisible(true);
    f.pumpTestView().SpeedButton_output_test_flowtest->setImageIndex(29);
    shot(&f, QStringLiteral("pump_test"));
    f.pumpTestView().sButton2Click();

    f.sBitBtn_up_download_F7Click();
    shot(&f, QStringLiteral("up_download_menu"));
    f.transferMenu().Button_cancel_Up_download_menuClick();

    f.ShortcutsWindow().show();
    shot(&f.ShortcutsWindow(), QStringLiteral("shortcuts"));
    f.ShortcutsWindow().hide();
    f.AdvSmoothStatusIndicator1Click();
    shot(&f.ModeInformationWindow(), QStringLiteral("mode_information"));
    f.AdvSmoothStatusIndicator1Click();
    f.aux_.form9->show();
    shot(f.aux_.form9.get(), QStringLiteral("preset_grid"));
    f.aux_.form9->hide();
    // The write preview of an edit of two settings, and the DBC import of
    // the three definitions as exported.
    SettingsRecord edited = f.settings().record();
    edited[kSlotPumpMax] = edited[kSlotPumpMax] == 100 ? 90 : 100;
    edited[kSlotRpmCan + kCanId] = 0x3E8;
    WritePreviewDialog preview(ChangesBetween(f.settings().record(), edited, f.optionsView().PresetNames()), true, &f);
    ScaleWindow(&preview, f.CurrentScale);
    preview.show();
    shot(&preview, QStringLiteral("write_preview"));
    preview.hide();
    DbcSignalDialog dbc(ParseDbc(ExportDbc(f.settings().record()).text), 1, &f);
    ScaleWindow(&dbc, f.CurrentScale);
    dbc.show();
    shot(&dbc, QStringLiteral("dbc_import"));
    dbc.hide();

    TOKBottomDlg_openingsscherm splash(&f);
    ScaleWindow(&splash, f.CurrentScale);
    splash.Label1->setText(QStringLiteral("Quorvel Fuel pump controller Q-TX Fuel pump controller"));
    shot(&splash, QStringLiteral("splash"));

    f.SetOnlineState(false);
    shot(&f, QStringLiteral("main_offline"));
    return written;
}

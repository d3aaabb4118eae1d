// SPDX-License-Identifier: GPL-3.0-or-later
// The dashboard: the live values and the lamps.
#include "app/TForm1.h"
#include "live/LiveData.h"

#include <QLocale>

void TForm1::DecodeLiveData(const QByteArray& response)
{
    SetDashboardActive(true, false); // ShowStatusWord below sets every lamp
    const LiveTexts t = ::DecodeLiveData(response, QLocale());
    ui.Label_InputVoltage_waarde->setCaptionText(t.inputVoltage);
    ui.Label_PumpRPM_waarde->setCaptionText(t.pumpRpm);
    ui.Label_DriverTemp_waarde->setCaptionText(t.driverTemp);
    ui.Label_InputPin_load_waarde->setCaptionText(t.inputLoad);
    ui.Label_InputPin_Freq_waarde->setCaptionText(t.pumpOutput);
    ui.Label_RpmCan_waarde->setCaptionText(t.canRpm);
    ui.Label_InjCan_waarde->setCaptionText(t.canInjTime);
    ShowStatusWord(t.statusWord);
}

void TForm1::ShowStatusWord(int word)
{
    const StatusLamps s = DecodeStatusWord(word);
    if (s.powerInterrupted) {
        ui.Label_power_to_the_system->setText(QStringLiteral("Power to the System"));
        ui.Label_was_interruped->setText(QStringLiteral("was interruped !!!"));
        ui.Label_see_manual->setVisible(true);
        // Behind an open view its edges and buttons would show beside it;
        // it comes back with the first poll after the view has closed.
        ui.Panel_power_to_system_was_interrupted->setVisible(!OverlayViewOpen());
    } else {
        ui.Panel_power_to_system_was_interrupted->setVisible(false);
    }
    ApplyPanelScheme(ui.Panel_diagnostic_Led, s.error ? 3 : 1);
    ApplyPanelScheme(ui.Panel_Fuel_pump_led, s.pump ? 2 : 1);
    ApplyPanelScheme(ui.Panel_Enable_pin_active_Led, s.enablePin ? 2 : 1);
}

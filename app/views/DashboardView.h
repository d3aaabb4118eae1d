// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dashboard: the live values and the lamps, their online and offline
// looks, and a click on it (the online/offline command).
#include <QList>
#include <QObject>

class GradientPanel;
class QByteArray;
class QLabel;
class QWidget;

struct DashboardControls {
    GradientPanel* Panel_dashbord = nullptr;
    QLabel* Label_Panel_dashboard_offline = nullptr;
    GradientPanel* Panel_InputVoltage = nullptr;
    GradientPanel* Panel_PumpRPM = nullptr;
    GradientPanel* Panel_DriverTemp = nullptr;
    GradientPanel* Panel_InputPin_load = nullptr;
    GradientPanel* Panel_InputPin_Freq = nullptr;
    GradientPanel* Panel_RpmCan = nullptr;
    GradientPanel* Panel_InjCan = nullptr;
    GradientPanel* Panel_inlettemp = nullptr;
    GradientPanel* Label_InputVoltage_waarde = nullptr;
    GradientPanel* Label_PumpRPM_waarde = nullptr;
    GradientPanel* Label_DriverTemp_waarde = nullptr;
    GradientPanel* Label_InputPin_load_waarde = nullptr;
    GradientPanel* Label_InputPin_Freq_waarde = nullptr;
    GradientPanel* Label_RpmCan_waarde = nullptr;
    GradientPanel* Label_InjCan_waarde = nullptr;
    GradientPanel* Label_inlettemp_waarde = nullptr;
    QLabel* Label_InputVoltage_eenheid = nullptr;
    QLabel* Label_PumpRPM_eenheid = nullptr;
    QLabel* Label_DriverTemp_eenheid = nullptr;
    QLabel* Label_InputPin_load_eenheid = nullptr;
    QLabel* Label_InputPin_Freq_eenheid = nullptr;
    QLabel* Label_RpmCan_eenheid = nullptr;
    QLabel* Label_InjCan_eenheid = nullptr;
    GradientPanel* Panel_Enable_pin_active_Led = nullptr;
    GradientPanel* Panel_Fuel_pump_led = nullptr;
    GradientPanel* Panel_diagnostic_Led = nullptr;
    QLabel* Label_Enable_pin_active_Led_txt1 = nullptr;
    QLabel* Label_Enable_pin_active_Led_txt2 = nullptr;
    QLabel* Label_Fuel_pump_led_text_1 = nullptr;
    QLabel* Label_Fuel_pump_led_text_2 = nullptr;
    QLabel* Label_diagnostic_Led_txt1 = nullptr;
    QLabel* Label_diagnostic_Led_txt2 = nullptr;
    // "Replay" in the top right corner while the live values come from qtx-sim
    // replaying a recording, not from a controller.
    QLabel* Label_replay = nullptr;

    // The eight value displays in the order input voltage, pump RPM, driver
    // temperature, input load, pump output, CAN RPM, CAN injection time,
    // inlet temperature.
    QList<GradientPanel*> valueDisplays() const;

    // Builds the dashboard on `form`.
    void setupControls(QWidget* form);
};

class DashboardView : public QObject, public DashboardControls {
    Q_OBJECT

public:
    explicit DashboardView(QWidget* form);

    // The panels and lamps of the online look, or the offline caption; the
    // offline look ends a replay's mark.
    void ShowOnline(bool online);
    // Whether the connection just made is to a replay (its dongle identification).
    void ShowConnection(const QByteArray& dongleIdentification);
    // Live values white and lamps dark (active), or greyed with the lamps
    // grey (a transfer runs, no data yet). `lamps` false leaves the lamps to
    // the caller, which sets them at once.
    void SetDashboardActive(bool active, bool lamps = true);
    void ClearLiveValues();
    // One of the panels' colour schemes: 0 lamp without data, 1 lamp off,
    // 2 lamp green, 3 lamp red, 10 values active, 11 values inactive.
    static void ApplyPanelScheme(GradientPanel* panel, unsigned code);
    // A live-data answer: its values and lamps shown; the power-interruption
    // flag goes out as powerInterrupted.
    void DecodeLiveData(const QByteArray& response);

signals:
    // The dashboard or a control on it was clicked (once per click).
    void clicked();
    void powerInterrupted(bool interrupted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    quint64 lastClick_ = 0;
    bool replay_ = false;
};

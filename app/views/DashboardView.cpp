// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/DashboardView.h"

#include <QLabel>
#include <QLocale>
#include <QMouseEvent>

#include "app/views/ViewKit.h"
#include "link/Identification.h"
#include "live/LiveData.h"
#include "widgets/Fonts.h"
#include "widgets/GradientPanel.h"

namespace {
constexpr int kOnlineColor = 6118749;
constexpr int kNone = GradientPanel::kNone;

// One value panel of the dashboard: caption on top, the value display, the
// unit below it.
void valuePanel(GradientPanel*& panel, const QString& panelName, GradientPanel*& display, const QString& displayName,
                QLabel** unit, const QString& unitName, const QString& caption, const QString& unitText,
                QWidget* dashboard, int x)
{
    place(panel, panelName, dashboard, x, 10, 89, 137);
    panel->setFill(5263440, 3158064, 2631720, 3947580, 7368816); // #505050 → #303030, #282828 → #3C3C3C
    panel->setRounding(6);
    panel->setCaptionText(caption);
    panel->setCaptionFont(ArialPx(12, true));
    panel->setCaptionColors(16777215, 12632256);
    panel->setCaptionAlignment(Qt::AlignHCenter | Qt::AlignTop);

    place(display, displayName, panel, 6, 30, 77, 56);
    display->setFill(0, 2105376, 1315860, 0, 8421504); // black, a faint sheen
    display->setRounding(4);
    display->setCaptionText(QStringLiteral("0"));
    display->setCaptionFont(ArialPx(20, true));
    display->setCaptionColors(16777215, 16777215);

    if (unit) {
        label(*unit, unitName, panel, unitText, 0, 94, 89, 24, Qt::AlignCenter);
        (*unit)->setFont(ArialPx(14, true));
    }
}

void lamp(GradientPanel*& led, const QString& ledName, QLabel*& line1, const QString& line1Name, QLabel*& line2,
          const QString& line2Name, const QString& text1, const QString& text2, QWidget* dashboard, int top)
{
    place(led, ledName, dashboard, 682, top, 18, 18);
    led->setFill(0, 12632256, 12632256, 0, 0); // no data yet
    led->setRounding(9);
    label(line1, line1Name, dashboard, text1, 706, top - 6, 46, 15);
    label(line2, line2Name, dashboard, text2, 706, top + 9, 46, 15);
    line1->setFont(ArialPx(12, true));
    line2->setFont(ArialPx(12, true));
}
} // namespace

void DashboardControls::setupControls(QWidget* form)
{
    place(NAMED(Panel_dashbord), form, 9, 536, 756, 157);
    // The designed fill is the online look.
    Panel_dashbord->setFill(6118749, 3947580, 3947580, 6447714, 8421504);
    Panel_dashbord->setRounding(8);
    Panel_dashbord->setCaptionFont(ArialPx(24, true));
    Panel_dashbord->setCaptionColors(16777215, 14737632);
    Panel_dashbord->setCursor(Qt::PointingHandCursor);
    Panel_dashbord->setProperty("skin", QStringLiteral("dashboard"));

    label(NAMED(Label_Panel_dashboard_offline), Panel_dashbord, QStringLiteral("Press F10 for online"), 0, 104, 756,
          22, Qt::AlignCenter);
    Label_Panel_dashboard_offline->setFont(ArialPx(14, true));
    Label_Panel_dashboard_offline->setVisible(false);

    // Seven value panels left to right, the lamps in a column on the right.
    const int step = 95;
    int x = 8;
    valuePanel(NAMED(Panel_InputVoltage), NAMED(Label_InputVoltage_waarde), &Label_InputVoltage_eenheid,
               QStringLiteral("Label_InputVoltage_eenheid"), QStringLiteral("Input voltage"), QStringLiteral("V"),
               Panel_dashbord, x);
    valuePanel(NAMED(Panel_PumpRPM), NAMED(Label_PumpRPM_waarde), &Label_PumpRPM_eenheid,
               QStringLiteral("Label_PumpRPM_eenheid"), QStringLiteral("Pump RPM"), QStringLiteral("RPM"),
               Panel_dashbord, x += step);
    valuePanel(NAMED(Panel_DriverTemp), NAMED(Label_DriverTemp_waarde), &Label_DriverTemp_eenheid,
               QStringLiteral("Label_DriverTemp_eenheid"), QStringLiteral("Driver temp."), QStringLiteral("°C"),
               Panel_dashbord, x += step);
    valuePanel(NAMED(Panel_InputPin_load), NAMED(Label_InputPin_load_waarde), &Label_InputPin_load_eenheid,
               QStringLiteral("Label_InputPin_load_eenheid"), QStringLiteral("Input load"), QStringLiteral("%"),
               Panel_dashbord, x += step);
    valuePanel(NAMED(Panel_InputPin_Freq), NAMED(Label_InputPin_Freq_waarde), &Label_InputPin_Freq_eenheid,
               QStringLiteral("Label_InputPin_Freq_eenheid"), QStringLiteral("Pump output"), QStringLiteral("%"),
               Panel_dashbord, x += step);
    valuePanel(NAMED(Panel_RpmCan), NAMED(Label_RpmCan_waarde), &Label_RpmCan_eenheid,
               QStringLiteral("Label_RpmCan_eenheid"), QStringLiteral("CAN RPM"), QStringLiteral("RPM"),
               Panel_dashbord, x += step);
    valuePanel(NAMED(Panel_InjCan), NAMED(Label_InjCan_waarde), &Label_InjCan_eenheid,
               QStringLiteral("Label_InjCan_eenheid"), QStringLiteral("CAN Inj. time"), QStringLiteral("ms"),
               Panel_dashbord, x += step);
    // Not fed by the live data; kept hidden in both looks, in the last slot.
    valuePanel(NAMED(Panel_inlettemp), NAMED(Label_inlettemp_waarde), nullptr, QString(), QStringLiteral("Inlet temp."),
               QString(), Panel_dashbord, x);
    Panel_inlettemp->setVisible(false);

    lamp(NAMED(Panel_Enable_pin_active_Led), NAMED(Label_Enable_pin_active_Led_txt1),
         NAMED(Label_Enable_pin_active_Led_txt2), QStringLiteral("Enable"), QStringLiteral("pin"), Panel_dashbord, 30);
    lamp(NAMED(Panel_Fuel_pump_led), NAMED(Label_Fuel_pump_led_text_1), NAMED(Label_Fuel_pump_led_text_2),
         QStringLiteral("Pump"), QStringLiteral("on"), Panel_dashbord, 70);
    lamp(NAMED(Panel_diagnostic_Led), NAMED(Label_diagnostic_Led_txt1), NAMED(Label_diagnostic_Led_txt2),
         QStringLiteral("Error"), QStringLiteral("."), Panel_dashbord, 110);

    // Above the lamps, where nothing else is.
    label(NAMED(Label_replay), Panel_dashbord, QStringLiteral("Replay"), 684, 4, 66, 18, Qt::AlignCenter);
    Label_replay->setFont(ArialPx(12, true));
    Label_replay->setProperty("skin", QStringLiteral("indicator"));
    Label_replay->setVisible(false);
}

QList<GradientPanel*> DashboardControls::valueDisplays() const
{
    return {Label_InputVoltage_waarde,  Label_PumpRPM_waarde, Label_DriverTemp_waarde, Label_InputPin_load_waarde,
            Label_InputPin_Freq_waarde, Label_RpmCan_waarde,  Label_InjCan_waarde,     Label_inlettemp_waarde};
}

DashboardView::DashboardView(QWidget* form) : QObject(form)
{
    setupControls(form);
    // The dashboard and every control on it toggle online and offline.
    Panel_dashbord->installEventFilter(this);
    for (QWidget* child : Panel_dashbord->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool DashboardView::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a control of the dashboard reaches the dashboard too: one
    // click is one command.
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->timestamp() != lastClick_) {
            lastClick_ = me->timestamp();
            emit clicked();
        }
    }
    return QObject::eventFilter(watched, event);
}

void DashboardView::ShowOnline(bool online)
{
    Panel_dashbord->setVisible(true);
    for (QWidget* p : {static_cast<QWidget*>(Panel_InputVoltage), static_cast<QWidget*>(Panel_PumpRPM),
                       static_cast<QWidget*>(Panel_DriverTemp), static_cast<QWidget*>(Panel_InputPin_load),
                       static_cast<QWidget*>(Panel_InputPin_Freq), static_cast<QWidget*>(Panel_RpmCan),
                       static_cast<QWidget*>(Panel_InjCan)})
        p->setVisible(online);
    Panel_inlettemp->setVisible(false);

    Panel_Fuel_pump_led->setVisible(online);
    Label_Fuel_pump_led_text_1->setVisible(online);
    Label_Fuel_pump_led_text_2->setVisible(online);
    Label_Panel_dashboard_offline->setVisible(!online);
    Panel_Enable_pin_active_Led->setVisible(online);
    Label_Enable_pin_active_Led_txt1->setVisible(online);
    Label_Enable_pin_active_Led_txt2->setVisible(online);
    Panel_diagnostic_Led->setVisible(online);
    Label_diagnostic_Led_txt1->setVisible(online);
    Label_diagnostic_Led_txt2->setVisible(online);
    // A connection to a controller may follow: the mark comes back only with
    // a replay's identification.
    if (!online)
        replay_ = false;
    Label_replay->setVisible(online && replay_);

    if (online) {
        // Nothing shown is live until the controller's first answer.
        SetDashboardActive(false);
        Panel_dashbord->setFillColors(kOnlineColor, 3947580, 3947580, 6447714);
        Panel_dashbord->setCaptionText(QString());
    } else {
        ClearLiveValues();
        Panel_dashbord->setFillColors(4075260, 2105599, 2105599, 4075260);
        Panel_dashbord->setCaptionText(QStringLiteral("Communication is offline"));
    }
}

void DashboardView::ShowConnection(const QByteArray& dongleIdentification)
{
    replay_ = IsReplayDongle(dongleIdentification);
    Label_replay->setVisible(replay_); // connected: online
}

void DashboardView::SetDashboardActive(bool active, bool lamps)
{
    for (GradientPanel* p : valueDisplays())
        ApplyPanelScheme(p, active ? 10 : 11);
    if (lamps) {
        for (GradientPanel* p : {Panel_Fuel_pump_led, Panel_Enable_pin_active_Led, Panel_diagnostic_Led})
            ApplyPanelScheme(p, active ? 1 : 0);
    }
    Label_InputVoltage_waarde->setEnabled(active);
}

void DashboardView::ApplyPanelScheme(GradientPanel* panel, unsigned code)
{
    switch (code) {
    case 0: panel->setFill(0, 12632256, 12632256, 0, 0); break;
    case 1: panel->setFill(0, 0, 0, 0, 10066329); break;
    case 2: panel->setFill(65280, 65280, kNone, kNone, 0); break;
    case 3: panel->setFill(255, 255, kNone, kNone, 0); break;
    case 10: panel->setCaptionColors(16777215, 16777215); break;
    case 11: panel->setCaptionColors(2697513, 8421504); break;
    default: break;
    }
}

void DashboardView::ClearLiveValues()
{
    for (GradientPanel* p : valueDisplays())
        p->setCaptionText(QStringLiteral("0"));
}

void DashboardView::DecodeLiveData(const QByteArray& response)
{
    SetDashboardActive(true, false); // the status word below sets every lamp
    const LiveTexts t = ::DecodeLiveData(response, QLocale());
    Label_InputVoltage_waarde->setCaptionText(t.inputVoltage);
    Label_PumpRPM_waarde->setCaptionText(t.pumpRpm);
    Label_DriverTemp_waarde->setCaptionText(t.driverTemp);
    Label_InputPin_load_waarde->setCaptionText(t.inputLoad);
    Label_InputPin_Freq_waarde->setCaptionText(t.pumpOutput);
    Label_RpmCan_waarde->setCaptionText(t.canRpm);
    Label_InjCan_waarde->setCaptionText(t.canInjTime);
    const StatusLamps s = DecodeStatusWord(t.statusWord);
    emit powerInterrupted(s.powerInterrupted);
    ApplyPanelScheme(Panel_diagnostic_Led, s.error ? 3 : 1);
    ApplyPanelScheme(Panel_Fuel_pump_led, s.pump ? 2 : 1);
    ApplyPanelScheme(Panel_Enable_pin_active_Led, s.enablePin ? 2 : 1);
}

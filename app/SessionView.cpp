// What the session reports, shown in the window.
#include "app/TForm1.h"
#include "platform/Gauges.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

int TForm1::say(MsgIcon icon, const QString& text, int buttons, Question) { return Box(icon, text, buttons); }

void TForm1::connectSession()
{
    session_.setSettingsStore(this);
    connect(&session_, &Session::onlineChanged, this, &TForm1::ShowOnlineState);
    connect(&session_, &Session::commErrorsShown, this, [this](int count) {
        ui.Label_comm_errors->setText(QStringLiteral("Comm errors: ") + QString::number(count));
    });
    connect(&session_, &Session::identificationChanged, this, &TForm1::ShowIdentification);
    connect(&session_, &Session::levelsChanged, this, &TForm1::ShowAccessLevels);
    connect(&session_, &Session::portSearchEnded, this, &TForm1::PortSearchEnded);
    connect(&session_, &Session::liveData, this, [this](const QByteArray& answer) { DecodeLiveData(answer); });

    Transfers* transfers = &session_.transfers();
    connect(transfers, &Transfers::started, this, [this] {
        SetDashboardActive(false);
        ui.Panel_power_to_system_was_interrupted->setVisible(false);
        ui.GroupBox_up_download_menu->setVisible(false);
    });
    connect(transfers, &Transfers::progressChanged, this, &TForm1::ShowProgress);
    connect(transfers, &Transfers::commandsAllowed, this, &TForm1::EnableFunctionKeys);
    connect(transfers, &Transfers::restrictedLevelApplied, this, &TForm1::ShowRestrictedLevel);
    connect(transfers, &Transfers::lockDone, this, [this] { ui.GroupBox_up_download_menu->setVisible(false); });

    connect(&session_.pumpTest(), &PumpTest::changed, this, &TForm1::ShowPumpTest);
    connect(&session_.access(), &AccessDialogue::stepChanged, this, &TForm1::ShowAccessStep);
    connect(&session_.access(), &AccessDialogue::fieldCleared, this, &TForm1::ClearPasswordField);
}

void TForm1::ShowIdentification()
{
    ui.StaticText_version_info->setText(QString::fromLatin1(session_.link().settingsIdentification()));
    ui.StaticText_Serial_number->setText(session_.link().serialNumber());
}

void TForm1::ShowProgress(const TransferProgress& progress)
{
    ui.GroupBox_gauge_up_down_loading->setTitle(progress.download ? QStringLiteral("Down_loading")
                                                                  : QStringLiteral("Up_loading"));
    ui.Gauge_up_down_loading->setMaximum(progress.maximum);
    ui.Gauge_up_down_loading->setPosition(progress.position);
    ui.GroupBox_gauge_up_down_loading->setVisible(progress.shown);
}

void TForm1::ShowRestrictedLevel(const AccessLevels& levels)
{
    // Only the options view stays reachable; the dashboard only where the
    // level lets it be seen.
    EnableFunctionKeys(false);
    ui.sBitBtn_options_F4->setEnabled(true);
    ui.Panel_dashbord->setVisible(!levels.noAccess);
}

void TForm1::PortSearchEnded(const QString& found)
{
    if (!found.isEmpty()) {
        ShowPortOnButton(found);
        ui.Edit_commport->setText(found);
    }
    ui.Panel_searching_com_port->setVisible(false);
}

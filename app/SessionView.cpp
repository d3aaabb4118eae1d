// SPDX-License-Identifier: GPL-3.0-or-later
// What the session reports, shown in the window.
#include "app/TForm1.h"
#include "app/views/DashboardView.h"
#include "widgets/Gauges.h"
#include "app/ReadBackOption.h"
#include "link/Logging.h"
#include "platform/UserFiles.h"
#include "settings/BackupStore.h"
#include "settings/SettingsCatalogue.h"
#include "app/views/OptionsView.h"

#include <QDateTime>
#include <QSignalBlocker>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

int TForm1::say(MsgIcon icon, const QString& text, int buttons, Question) { return Box(icon, text, buttons); }

void TForm1::connectSession()
{
    session_.setSettingsStore(&settings_);
    connect(&session_, &Session::onlineChanged, this, &TForm1::ShowOnlineState);
    connect(&session_, &Session::commErrorsShown, this, [this](int count) {
        ui.Label_comm_errors->setText(QStringLiteral("Comm errors: ") + QString::number(count));
    });
    connect(&session_, &Session::identificationChanged, this, [this] {
        settings_.setIdentification(session_.settingsIdentification(), session_.serialNumber());
    });
    connect(&session_, &Session::connected, dashboardView_, [this](const ConnectionInfo& info) {
        dashboardView_->ShowConnection(info.dongleIdentification);
    });
    connect(&session_, &Session::liveData, dashboardView_, [this](const QByteArray& answer) {
        dashboardView_->DecodeLiveData(answer);
    });
    connect(&session_, &Session::readBackDone, this, &TForm1::ShowReadBack);
    connect(&session_, &Session::uploaded, this, [this](const SettingsWords& words) {
        settings_.markKept();
        KeepControllerSettings(words);
        KeepBackup(words);
    });
    connect(&session_, &Session::finished, this, [this](Transfer transfer, TransferOutcome outcome) {
        if (transfer == Transfer::Download && outcome == TransferOutcome::Completed) {
            settings_.markKept();
            KeepControllerSettings(settings_.words()); // what it was sent
        }
        // The pages an upload read, also when it ended before the last, are
        // one step.
        if (transfer == Transfer::Upload && beforeUpload_)
            history_.record(*std::exchange(beforeUpload_, std::nullopt), QStringLiteral("Upload from the ECU"));
    });
    connect(&session_, &Session::controllerSettingsRead, this, [this](const std::optional<SettingsWords>& words) {
        const std::optional<PendingWrite> pending = std::exchange(writeAfterRead_, std::nullopt);
        if (!words) {
            if (pending && pending->cancelled)
                pending->cancelled(); // the link has said why
            return;
        }
        KeepControllerSettings(*words);
        KeepBackup(*words, true);
        if (pending) {
            // Read for the write preview, not for a comparison.
            if (ShowWritePreview(words))
                pending->write();
            else if (pending->cancelled)
                pending->cancelled();
            return;
        }
        ShowComparison(*words, QStringLiteral("ECU"));
    });

    connect(&session_, &Session::transferStarted, this, [this](bool download) {
        if (!download)
            beforeUpload_ = settings_.record();
        dashboardView_->SetDashboardActive(false);
        ui.Panel_power_to_system_was_interrupted->setVisible(false);
    });
    connect(&session_, &Session::commandsAllowed, this, &TForm1::EnableFunctionKeys);
    connect(&session_, &Session::restrictedLevelApplied, this, &TForm1::ShowRestrictedLevel);
}

void TForm1::KeepBackup(const SettingsWords& words, bool unlessNewest)
{
    // The simulated controller's settings would mix with, and push out, the
    // backups of real controllers.
    if (platform_.simulated) {
        qCInfo(lcTransfer) << "simulated controller: no backup kept";
        return;
    }
    BackupStore store(BackupStore::DefaultFolder());
    const QString serial = settings_.serialNumber();
    const QByteArray identification = settings_.identification();
    if (unlessNewest && store.newestHolds(serial, identification, words)) {
        qCInfo(lcTransfer) << "no backup kept: the newest one holds the same settings";
        return;
    }
    QString error;
    QStringList removed;
    const QString path = store.save(serial, identification, words, QDateTime::currentDateTime(), &error, &removed);
    if (path.isEmpty())
        qCWarning(lcTransfer).noquote() << "backup not kept:" << error;
    else
        qCInfo(lcTransfer).noquote() << "backup kept:" << path;
    for (const QString& old : removed)
        qCInfo(lcTransfer).noquote() << "backup removed, the latest" << BackupStore::kKeptPerController
                                     << "are kept:" << old;
}

void TForm1::LoadReadBackOption()
{
    const bool on = ReadReadBackOption(UserFiles::ForProgramIn(ProgramDirectory));
    const QSignalBlocker quiet(optionsView_->CheckBox_read_back);
    optionsView_->CheckBox_read_back->setChecked(on);
    session_.setReadBackAfterDownload(on);
}

void TForm1::ShowReadBack(const SettingsWords& written, const std::optional<SettingsWords>& readBack)
{
    if (!readBack)
        return; // the session has said what was done
    KeepControllerSettings(*readBack);
    KeepBackup(*readBack);
    const auto differences = ReadBackDifferences(written, *readBack, optionsView_->PresetNames());
    if (differences.empty()) {
        Box(MsgIcon::Information, QStringLiteral("Download verified: all 22 settings words match"));
        return;
    }
    Box(MsgIcon::Warning, QStringLiteral("The settings read back from the ECU differ from those sent !!!\r\r\n") +
                              DescribeDifferences(differences, QStringLiteral("sent"), QStringLiteral("read back"))
                                  .join(QStringLiteral("\r\n")) +
                              QStringLiteral("\r\r\nPlease download the settings again !!!"));
}

void TForm1::ShowRestrictedLevel(const AccessLevels& levels)
{
    // Only the options view stays reachable; the dashboard only where the
    // level lets it be seen.
    EnableFunctionKeys(false);
    ui.sBitBtn_options_F4->setEnabled(true);
    dashboardView_->Panel_dashbord->setVisible(!levels.noAccess);
}

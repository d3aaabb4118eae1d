// SPDX-License-Identifier: GPL-3.0-or-later
// Function keys, overlay views, the keyboard map and where message boxes go.
#include "app/AuxWindows.h"
#include "app/DbcSignalDialog.h"
#include "app/ReadBackOption.h"
#include "app/TForm1.h"

#include <QStandardPaths>
#include "app/views/AccessView.h"
#include "app/views/PortView.h"
#include "app/views/PumpTestView.h"
#include "app/views/RecordingView.h"
#include "app/views/TransferMenu.h"
#include "link/Logging.h"
#include "platform/Clock.h"
#include "platform/ComPort.h"
#include "platform/UserFiles.h"
#include "widgets/SkinScaling.h"
#include "app/views/OptionsView.h"

#include <QPushButton>
#include <algorithm>

// NoAccess and DashboardOnly read the session's access levels on every call, so they follow a
// change of level without a copy being kept here.
bool TForm1::NoAccess() const { return session_.levels().noAccess; }

bool TForm1::DashboardOnly() const { return session_.levels().dashboardOnly; }

// With full access, F2, F3, F4, F6 and F7 follow `enabled`. With no access or dashboard-only
// access, every one of them is switched off except F4, which still follows `enabled`.
void TForm1::EnableFunctionKeys(bool enabled)
{
    if (!NoAccess() && !DashboardOnly()) {
        ui.sBitBtn_openfile_F2->setEnabled(enabled);
        ui.sBitBtn_savefile_F3->setEnabled(enabled);
        ui.sBitBtn_options_F4->setEnabled(enabled);
        ui.sBitBtn_up_download_F7->setEnabled(enabled);
        ui.sBitBtn_compare_F6->setEnabled(enabled);
        // F5 also needs the session online and the port open. For example, with `enabled` true but
        // offline, F5 stays off, which matches the guard in sBitBtn_Pump_test_F5Click.
        ui.sBitBtn_Pump_test_F5->setEnabled(enabled && IsOnline() && port_->isOpen());
    } else {
        ui.sBitBtn_openfile_F2->setEnabled(false);
        ui.sBitBtn_savefile_F3->setEnabled(false);
        ui.sBitBtn_Pump_test_F5->setEnabled(false);
        ui.sBitBtn_up_download_F7->setEnabled(false);
        ui.sBitBtn_compare_F6->setEnabled(false);
        ui.sBitBtn_options_F4->setEnabled(enabled);
    }
}

// Boxes and the write preview open 200 pixels to the right of and below the window's top-left
// corner.
int TForm1::MessageBoxLeft() const { return x() + 200; }

int TForm1::MessageBoxTop() const { return y() + 200; }

int TForm1::Box(MsgIcon icon, const QString& text, int buttons, const QMap<int, QString>& captions)
{
    // While the session is inside its receive handler, the box is postponed rather than shown.
    if (session_.inReceivePath()) {
        // Shown once the receive handler has returned; a box open inside
        // it would starve the port. Nothing asked there waits for an answer.
        QPointer<TForm1> self(this);
        // Scheduling at the current time runs the box on the clock's next turn, after the handler
        // has returned; the QPointer drops it if the window is gone by then.
        clock_->schedule(clock_->nowMs(), [self, icon, text, buttons, captions] {
            if (self)
                self->Box(icon, text, buttons, captions);
        });
        // The caller gets the default button of `buttons` at once, not the user's answer, so code
        // on the receive path must not depend on the result.
        return DefaultButton(buttons);
    }
    return boxes_->showNamed(icon, text, buttons, QPoint(MessageBoxLeft(), MessageBoxTop()), captions);
}

bool TForm1::OverlayViewOpen() const
{
    const QList<QWidget*> views = OverlayViews();
    // isHidden rather than isVisible: a view that was never explicitly hidden counts as open even
    // while the main window itself is hidden.
    return std::any_of(views.begin(), views.end(), [](const QWidget* v) { return !v->isHidden(); });
}

// The Alt rows reach upload, download and lock/unlock only with some access, and the shortcuts
// window always. The function-key rows mostly go through their button's enabled state, so the keys
// keep the rules of EnableFunctionKeys.
void TForm1::FormKeyDown(int key, bool alt)
{
    // Rows in order; a key matches at most one row. Nothing is consumed.
    if (key == 83 && alt) {
        if (!NoAccess())
            transferMenu_->sBitBtn_UploadClick();
    } else if (key == 80 && alt) {
        if (!NoAccess())
            transferMenu_->sBitBtn_DownloadClick();
    } else if (key == 76 && alt) {
        if (!NoAccess())
            transferMenu_->SpeedButton_lock_unlockClick();
    } else if (key == 72 && alt) {
        ShortcutsWindow().setVisible(true);
    } else if (key == 112) {
        sBitBtn_Help_F1Click();
    } else if (key == 113) {
        if (ui.sBitBtn_openfile_F2->isEnabled())
            sBitBtn_openfile_F2Click();
    } else if (key == 114) {
        if (ui.sBitBtn_savefile_F3->isEnabled())
            sBitBtn_savefile_F3Click();
    } else if (key == 115 && !alt) {
        if (ui.sBitBtn_options_F4->isEnabled())
            sBitBtn_options_F4Click();
    } else if (key == 116) {
        if (ui.sBitBtn_Pump_test_F5->isEnabled())
            sBitBtn_Pump_test_F5Click();
    } else if (key == 117) {
        if (ui.sBitBtn_compare_F6->isEnabled())
            sBitBtn_compare_F6Click();
    } else if (key == 118) {
        if (ui.sBitBtn_up_download_F7->isEnabled())
            sBitBtn_up_download_F7Click();
    } else if (key == 119) {
        // The recording and plot rows are gated neither by a button's state nor by the access
        // level.
        recordingView_->sBitBtn_record_F8Click();
    } else if (key == 120) {
        recordingView_->sBitBtn_plot_F9Click();
    } else if (key == 121) {
        if (!NoAccess())
            OnlineOfflineCommand(true);
    }
}

void TForm1::sBitBtn_options_F4Click()
{
    // The keys stay disabled while options are open; OptionsAccepted enables them again offline or
    // when the write is cancelled.
    optionsView_->open();
    EnableFunctionKeys(false);
}

void TForm1::sBitBtn_up_download_F7Click()
{
    EnableFunctionKeys(false);
    transferMenu_->offer(true);
}

void TForm1::Panel_dashbordClick() { OnlineOfflineCommand(false); }

void TForm1::OnlineOfflineCommand(bool fromKey)
{
    // Online, the command only goes offline. Offline, a click (not the key) first closes the
    // options view and the access box, then the session goes online and the transfer menu is
    // offered.
    if (NoAccess())
        return;
    if (IsOnline()) {
        session_.goOffline();
        return;
    }
    if (!fromKey) {
        optionsView_->close();
        session_.access().close();
    }
    session_.goOnline();
    EnableFunctionKeys(false);
    transferMenu_->offer(false);
}

void TForm1::OptionsAccepted()
{
    // The user's option is no controller setting: it is kept in the options
    // file, and only when the view's OK takes it.
    const bool readBack = optionsView_->CheckBox_read_back->isChecked();
    // The option is stored only when it differs from the session's. A failed save is logged, but
    // the session keeps the new value for this run.
    if (readBack != session_.readBackAfterDownload()) {
        session_.setReadBackAfterDownload(readBack);
        QString error;
        if (!WriteReadBackOption(UserFiles::ForProgramIn(ProgramDirectory), readBack, &error))
            qCWarning(lcTransfer).noquote() << "the read-back option could not be saved:" << error;
    }
    // Offline, nothing is sent: OK just gives the keys back.
    if (!IsOnline()) {
        EnableFunctionKeys(true);
        return;
    }
    // Send the edited settings over the link that is already open, once
    // the user has seen what they change.
    ConfirmWrite([this] { session_.downloadOverOpenLink(); },
                 [this] {
                     // A cancelled write re-enables the keys and resumes the session's polling.
                     EnableFunctionKeys(true);
                     session_.resumePolling();
                 });
}

void TForm1::sBitBtn_comportClick()
{
    // The options buttons are hidden before the port view opens over the options view.
    optionsView_->ShowOptionsButtons(false);
    portView_->open();
}

// The communication-error label opens the same port view as the port button.
void TForm1::Label_comm_errorsClick() { sBitBtn_comportClick(); }


void TForm1::sBitBtn_Pump_test_F5Click()
{
    // A test needs the controller: offline it would show "running" and send nothing.
    if (!IsOnline() || !port_->isOpen())
        return;
    EnableFunctionKeys(false);
    pumpTestView_->open();
}

QList<QWidget*> TForm1::OverlayViews() const
{
    // The order is options, transfer menu, pump test, port, access settings and change password.
    // Every view pointer is dereferenced, so all of them must already exist.
    QList<QWidget*> views{optionsView_->Panel_Options, transferMenu_->GroupBox_up_download_menu,
                          pumpTestView_->sGroupBox_Pump_test};
    views << portView_->GroupBox_set_communicationport << accessView_->GroupBox_Settings
          << accessView_->GroupBox_Change_password;
    return views;
}

QString TForm1::RecordingsFolder() const
{
    // An empty platform folder falls back to the user's documents folder.
    return platform_.recordingsFolder.isEmpty()
               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
               : platform_.recordingsFolder;
}

OptionsSurroundings TForm1::OptionsViewNeeds()
{
    // The options view's messages go through Box, dropping the Question and any captions.
    OptionsSurroundings needs{UserMessages([this](MsgIcon icon, const QString& text, int buttons, Question) {
        return Box(icon, text, buttons);
    }), {}, {}, {}, {}};
    // The grid is looked up on every call, from whatever aux_.form9 holds at that moment.
    needs.presetGrid = [this] { return aux_.form9->AdvStringGrid_XLS_data; };
    needs.shippedFile = [this](const QString& name) { return ShippedFile(name); };
    needs.chooseDbcFile = [this](bool save, const QString& defaultName) {
        // Without a DBC chooser the result is an empty path, as when the user cancels.
        return platform_.chooseDbcFile ? platform_.chooseDbcFile(save, RecordingsFolder(), defaultName) : QString();
    };
    needs.chooseDbcSignal = [this](const DbcFile& file) -> std::optional<DbcSignalChoice> {
        DbcSignalDialog dialog(file, 0, this);
        ScaleWindow(&dialog, CurrentScale);
        // With no way to run a modal dialog, or a dialog that was not accepted, no signal is
        // chosen.
        if (!platform_.execModal || platform_.execModal(&dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.choice();
    };
    return needs;
}

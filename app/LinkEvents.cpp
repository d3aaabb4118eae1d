// What the link hands on to the window.
#include "app/TForm1.h"
#include "link/Frames.h"
#include "platform/ComPort.h"
#include "platform/Gauges.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

int TForm1::say(MsgIcon icon, const QString& text, int buttons, Question) { return Box(icon, text, buttons); }

void TForm1::commErrorsShown(int count)
{
    ui.Label_comm_errors->setText(QStringLiteral("Comm errors: ") + QString::number(count));
}

void TForm1::identificationChanged()
{
    ui.StaticText_version_info->setText(QString::fromLatin1(link_.settingsIdentification()));
    ui.StaticText_Serial_number->setText(link_.serialNumber());
}

void TForm1::progressHidden() { ui.GroupBox_gauge_up_down_loading->setVisible(false); }

void TForm1::pageBytesArrived(int count) { ui.Gauge_up_down_loading->addProgress(count); }

void TForm1::portSearchEnded(const QString& found)
{
    if (!found.isEmpty()) {
        ShowPortOnButton(found);
        ui.Edit_commport->setText(found);
    }
    ui.Panel_searching_com_port->setVisible(false);
}

void TForm1::controllerIdentified()
{
    SequenceStep = 5;
    Timer3.setEnabled(true);
}

void TForm1::downloadCancelled()
{
    EnableFunctionKeys(true);
    DownloadRunning = false;
    ResumePolling();
}

void TForm1::accessWordReceived(int word) { ApplyAccessWord(word); }

void TForm1::pageReceived() { HandlePageRead(); }

void TForm1::liveDataReceived(const QByteArray& answer) { DecodeLiveData(answer); }

void TForm1::wordAcknowledged(int address)
{
    if (address >= 0 && address < 32)
        WordsAcknowledged |= 1u << address;
}

void TForm1::restartAnswered()
{
    DownloadRunning = false;
    EnableFunctionKeys(true);
    SequenceStep = 0;
    link_.pollLiveData();
}

void TForm1::lockAnswered()
{
    ui.GroupBox_up_download_menu->setVisible(false);
    EnableFunctionKeys(true);
}

void TForm1::accessAnswered(quint8 tag, bool accepted)
{
    if (accepted) {
        switch (tag) {
        case Tag::SendAccessLevel:
            ui.GroupBox_Settings->setVisible(false);
            ui.Panel_Options->setVisible(false);
            EnableFunctionKeys(true);
            link_.resume();
            ApplyAccessChange();
            break;
        case Tag::ChangePassword:
            // Accepted: nothing of the password stays on the PC.
            PendingNewPassword.clear();
            ui.MaskEdit_Password->clear();
            ui.GroupBox_Change_password->setVisible(false);
            ui.GroupBox_Settings->setVisible(false);
            ui.Panel_Options->setVisible(false);
            break;
        case Tag::CheckPassword:
            if (ui.GroupBox_Settings->isVisible()) {
                ui.Label_custompassword_txt->setText(QStringLiteral("Enter New Password :"));
                ClearPasswordField();
            } else {
                ui.MaskEdit_Password->clear();
                ui.GroupBox_Change_password->setVisible(false);
                ui.GroupBox_Settings->setVisible(true);
            }
            break;
        default:
            break;
        }
        return;
    }
    // A refusal ends nothing on the link: the poll clock is left running
    // and the dashboard stays live.
    switch (tag) {
    case Tag::SendAccessLevel:
        Box(MsgIcon::Warning, QStringLiteral("Changing settings is not possible !!!"));
        break;
    case Tag::ChangePassword:
        // The dialogue stays at "Re-enter New Password :", so the new
        // password stays too, for the retyped one to be compared with.
        Box(MsgIcon::Warning, QStringLiteral("Password is transmitted not correctly !!!\r\r\nPlease try again"));
        ClearPasswordField();
        break;
    case Tag::CheckPassword:
        Box(MsgIcon::Warning, QStringLiteral("Password is not correct !!!\r\r\nPlease try again"));
        ClearPasswordField();
        break;
    default:
        break;
    }
}

bool TForm1::pollTickTaken()
{
    if (!PumpTestRunning())
        return false;
    // Test writes and polls alternate: while a test write, or the poll
    // that follows it, is on its way (queued on the action step or
    // awaiting its answer), this tick starts nothing.
    if (!link_.linkActionTimer.enabled() && !link_.responseTimeout.enabled())
        PrepareTestWrite();
    return true;
}

void TForm1::writeResent()
{
    if (SequenceStep != 0)
        Timer3.setEnabled(true);
}

void TForm1::stopSequencer() { Timer3.setEnabled(false); }

void TForm1::connectRetryDue()
{
    // The upload start, continuing as the transfer that was started.
    StartUploadSequence();
}

void TForm1::linkLost(LinkFailure) { LinkLost(); }

void TForm1::connectionEnded(LinkFailure) { DownloadRunning = false; }

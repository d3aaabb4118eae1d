// The receive state machine: collects the bytes of one answer, judges it by
// the tag of the pending request (first byte, length, checksum) and acts on
// it, hands it on, or starts recovery.
#include "app/TForm1.h"
#include "link/Frames.h"
#include "link/Identification.h"
#include "platform/ComPort.h"

#include <utility>

namespace {
// First bytes that any answer may start with.
bool knownFirstByte(quint8 b)
{
    switch (b) {
    case 'A': case 'B': case 'C': case 'D': case 'L': case 'P': case 'R': case 'S':
    case 'V': case 'Y': case 'Z': case 'a': case 'f': case 'p':
    case 0x82: case 0x83: case 0x84:
        return true;
    default:
        return false;
    }
}

// No complete answer is longer than a page read of page 1 (34 bytes); more
// than this many bytes since the last send can only be noise, and the buffer
// must not grow with it.
constexpr int kReceiveLimit = 256;
} // namespace

void TForm1::Recovery()
{
    StopLink();
    LinkAction = 6;
    Timer4.setEnabled(true);
}

void TForm1::ComPort1RxChar(int count)
{
    LateAnswers.bytesArrived();
    if (LinkBusy)
        return; // left in the port, read with later bytes once the link runs again
    if (LateAnswers.holding()) {
        // A late answer to a request given up: it answers nothing pending.
        port_->read(qMax(count, port_->bytesAvailable()));
        return;
    }

    const QByteArray bytes = port_->read(qMax(count, port_->bytesAvailable()));
    if (bytes.isEmpty())
        return;
    ReceiveCount += bytes.size();
    ReceiveBuffer.append(bytes);
    if (ReceiveBuffer.size() > kReceiveLimit) {
        // A flood of bytes: nothing of it can be a valid answer any more.
        ReceiveBuffer.clear();
        ReceiveCount = 0;
        Recovery();
        return;
    }

    const quint8 first = quint8(ReceiveBuffer[0]);
    if (!knownFirstByte(first)) {
        ReceiveCount = 0;
        ReceiveBuffer.clear();
        Recovery();
        return;
    }

    // Answers with content: first byte, minimum count, then the checksum.
    auto complete = [&](quint8 want, int minCount) -> int {
        if (first != want) {
            Recovery();
            return -1;
        }
        if (ReceiveCount < minCount)
            return 0; // wait
        Timer2.setEnabled(false);
        if (!ChecksumOk(ReceiveBuffer)) {
            Recovery();
            return -1;
        }
        return 1;
    };
    // Acknowledgements: only the first byte is judged, the time-out is stopped first.
    auto acknowledged = [&](quint8 want) {
        Timer2.setEnabled(false);
        if (first != want) {
            Recovery();
            return false;
        }
        return true;
    };

    switch (PendingCommand) {
    case Tag::Probe:
    case Tag::Connect:
    case Tag::Version:
    case Tag::VersionForDownload:
        if (complete('V', 11) == 1)
            HandleIdentification();
        break;
    case Tag::SerialNumber:
        if (complete('S', 8) == 1) {
            ui.StaticText_Serial_number->setText(
                QString::fromLatin1(ReceiveBuffer.mid(1, ReceiveBuffer.size() - 2)));
            SetOnlineState(true);
            RequestAccessLevel();
        }
        break;
    case Tag::AccessLevel:
    case Tag::AccessLevelForDownload:
        if (complete('a', 4) == 1)
            ApplyAccessWord(WordAt(ReceiveBuffer, 1));
        break;
    case Tag::ReadBlock: {
        if (first != 'Z') {
            Recovery();
            break;
        }
        ui.Gauge_up_down_loading->addProgress(bytes.size());
        if (ReceiveCount != 2 * BlockLength + 2) {
            Timer2.restart();
            break;
        }
        if (!ChecksumOk(ReceiveBuffer)) {
            Recovery();
            break;
        }
        CommErrorCount = 0;
        Timer2.setEnabled(false);
        HandlePageRead();
        break;
    }
    case Tag::LiveData:
        if (complete('D', 30) == 1) {
            Timer1.restart();
            DecodeLiveData(ReceiveBuffer);
            CommErrorCount = 0;
            ReceiveCount = 0;
            ReceiveBuffer.clear();
            if (RequestAfterPoll)
                std::exchange(RequestAfterPoll, nullptr)();
        }
        break;
    case Tag::WriteWord:
        if (acknowledged('Y')) {
            CommErrorCount = 0;
            const int address = WordAt(WritePayload, 0);
            if (address >= 0 && address < 32)
                WordsAcknowledged |= 1u << address;
            StepReady = true;
        }
        break;
    case Tag::WriteTestOutput:
        if (acknowledged('Y')) {
            CommErrorCount = 0;
            StepReady = true;
            LinkAction = 3;
            Timer4.setEnabled(true);
        }
        break;
    case Tag::Restart:
        if (acknowledged('R')) {
            DownloadRunning = false;
            EnableFunctionKeys(true);
            SequenceStep = 0;
            PollLiveData();
        }
        break;
    case Tag::Lock:
        if (acknowledged('L')) {
            CommErrorCount = 0;
            ui.GroupBox_up_download_menu->setVisible(false);
            EnableFunctionKeys(true);
            Timer1.setEnabled(true);
        }
        break;
    case Tag::SendAccessLevel:
    case Tag::ChangePassword:
    case Tag::CheckPassword:
        if (complete(PendingCommand, 4) == 1)
            HandleAnswer();
        break;
    case Tag::Setup1:
        if (acknowledged(0x82)) {
            CommErrorCount = 0;
            SetupDongle2();
        }
        break;
    case Tag::Setup2:
        if (acknowledged(0x83)) {
            CommErrorCount = 0;
            SetupDongle3();
        }
        break;
    case Tag::Setup3:
        if (acknowledged(0x84)) {
            CommErrorCount = 0;
            ReceiveCount = 0;
            ReceiveBuffer.clear();
            port_->setParity(Parity::Mark);
            StepReady = true;
            LinkAction = DownloadMode ? -2 : -1;
            Timer4.setEnabled(true);
        }
        break;
    default:
        break; // no request pending: the bytes stay until the next send
    }
}

void TForm1::ComPort1ReadError()
{
    // Reading failed: the device is gone and the port has closed. While the
    // link reads it is the read error of the receive handler, and its
    // retry finds the port closed and goes offline; one box for one loss.
    if (!LinkBusy) {
        StopLink();
        LinkAction = 6;
        Timer4.setEnabled(true);
        Box(MsgIcon::Error, QStringLiteral("Comm Error test"), MsgYes | MsgNo);
        return;
    }
    // A stopped link reads nothing and so meets no error; it only must not
    // look connected. The next connection opens the port again.
    if (IsOnline()) {
        StopLink();
        SetOnlineState(false);
        LinkLost();
    }
}

void TForm1::HandleIdentification()
{
    const QByteArray content = ReceiveBuffer.mid(1, ReceiveBuffer.size() - 2);
    const QString text = QString::fromLatin1(content);
    switch (PendingCommand) {
    case Tag::Probe:
        if (CheckDongleId(content)) {
            ReceiveCount = 0;
            ReceiveBuffer.clear();
            const QString name = ui.ComboBox_Manual_select_comport->itemText(PortIndex);
            ShowPortOnButton(name);
            ui.Edit_commport->setText(name);
            ui.Panel_searching_com_port->setVisible(false);
        } else {
            // Not a dongle of ours: the search ends here. Say so rather than
            // leave the searching panel up with nothing happening.
            ui.Panel_searching_com_port->setVisible(false);
            Box(MsgIcon::Warning, QStringLiteral("No CAN dongle is found on %1 !!!")
                                      .arg(ui.ComboBox_Manual_select_comport->itemText(PortIndex)));
        }
        break;
    case Tag::Connect:
        if (CheckDongleId(content)) {
            ReceiveCount = 0;
            ReceiveBuffer.clear();
            SetupDongle1();
        } else {
            StopLink();
            SetOnlineState(false);
            ui.GroupBox_gauge_up_down_loading->setVisible(false);
            Box(MsgIcon::Warning, QStringLiteral("This CAN dongle version nr : ") + text + QStringLiteral("\r\r\n") +
                                      QStringLiteral("is not supported by this software ") +
                                      QStringLiteral("\r\r\n") +
                                      QStringLiteral("Call your software supplier for information !!!"));
        }
        break;
    case Tag::Version:
        ui.StaticText_version_info->setText(text);
        ReceiveCount = 0;
        ReceiveBuffer.clear();
        StepReady = true;
        SequenceStep = 5;
        Timer3.setEnabled(true);
        break;
    case Tag::VersionForDownload: {
        if (IsQtxProduct(content)) {
            const QByteArray shown = ShownIdentification();
            const bool mismatch = shown.size() < 4 || content.size() < 4 || shown[3] != content[3];
            if (mismatch) {
                const int answer =
                    Box(MsgIcon::Warning,
                        QStringLiteral("The file does not match the current system!!!\r\r\nFile version nr  : ") +
                            ui.StaticText_version_info->text() + QStringLiteral("\r\r\n") +
                            QStringLiteral("System version nr: ") + text,
                        MsgCancel | MsgIgnore);
                if (answer == MsgCancel) {
                    StopLink();
                    ui.GroupBox_gauge_up_down_loading->setVisible(false);
                    EnableFunctionKeys(true);
                    DownloadRunning = false;
                    ResumePolling();
                    return;
                }
                Box(MsgIcon::Warning, QStringLiteral("After downloading, upload data (System -> PC)\r\r\nand "
                                                     "check all settings for correct values!!!"));
            }
            ReceiveCount = 0;
            ReceiveBuffer.clear();
            StepReady = true;
            SetOnlineState(true);
            RequestAccessLevelForDownload();
        } else {
            StopLink();
            SetOnlineState(false);
            DownloadRunning = false;
            ui.GroupBox_gauge_up_down_loading->setVisible(false);
            Box(MsgIcon::Warning, QStringLiteral("This version nr : ") + text + QStringLiteral("\r\r\n") +
                                      QStringLiteral("is not supported by this software ") +
                                      QStringLiteral("\r\r\n") +
                                      QStringLiteral("Call your software supplier for information !!!"));
            if (!ShownIdentification().startsWith("Q-RN")) {
                StopLink();
                ui.GroupBox_gauge_up_down_loading->setVisible(false);
                Box(MsgIcon::Warning, QStringLiteral("This software is for Quorvel Fuel Pump controller "
                                                     "only\r\r\nCall your Software supplier for the correct "
                                                     "version !!!"));
            }
        }
        break;
    }
    default:
        break;
    }
}

void TForm1::HandleAnswer()
{
    const QByteArray answer = ReceiveBuffer.mid(1, 2);
    AnswerAwaited = false;
    if (answer == "OK") {
        // Polling goes on once the answer is handled; a retry of this
        // request stopped the poll clock. (A level change reconnects.)
        if (PendingCommand != Tag::SendAccessLevel)
            Timer1.setEnabled(true);
        switch (PendingCommand) {
        case Tag::SendAccessLevel:
            ui.GroupBox_Settings->setVisible(false);
            ui.Panel_Options->setVisible(false);
            EnableFunctionKeys(true);
            LinkBusy = false;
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
    } else if (answer == "NO") {
        // A refusal ends nothing on the link: the poll clock is left running
        // and the dashboard stays live.
        switch (PendingCommand) {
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
    } else {
        Recovery();
    }
}

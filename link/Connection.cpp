// Connection sequence dispatcher, response time-out and recovery.
#include "access/Password.h"
#include "app/TForm1.h"
#include "link/Frames.h"
#include "platform/ComPort.h"

#include <utility>

void TForm1::Timer4Timer()
{
    // One action per enabling.
    Timer4.setEnabled(false);
    LinkBusy = false;
    switch (LinkAction) {
    case -2: RequestVersionForDownload(); break;
    case -1: RequestVersion(); break;
    case 0: ConnectDongle(); break;
    case 1: WriteTestOutput(); break;
    case 3: PollLiveData(); break;
    case 6: RetryRequest(); break;
    case 7: SendLock(); break;
    case 16:
        ReadStep = 87;
        ReadNextPage();
        break;
    case 19:
        if (port_->isOpen())
            port_->close();
        ProbePort();
        break;
    default: break;
    }
}

void TForm1::Timer2Timer()
{
    // A request held back for a late answer has not gone out: its time-out
    // starts when it does.
    if (!LateAnswers.holding())
        RetryRequest();
}

void TForm1::RetryRequest()
{
    ReceiveCount = 0;
    ReceiveBuffer.clear();
    if (!port_->isOpen()) {
        // The port went away under the link (the device vanished): nothing
        // can be sent again, so the window must not stay online.
        if (IsOnline()) {
            StopLink();
            Timer3.setEnabled(false);
            Timer4.setEnabled(false);
            SetOnlineState(false);
            CommErrorCount = 0;
            AnswerAwaited = false;
            RequestAfterPoll = nullptr;
            LinkLost();
        }
        return;
    }
    port_->purgeInput();
    port_->purgeOutput();
    port_->purgeInput();
    port_->purgeOutput();
    CommErrorCount += 1;
    ShowCommErrors();

    if (CommErrorCount >= 6) {
        StopLink();
        SetOnlineState(false);
        CommErrorCount = 0;
        ReceiveCount = 0;
        ReceiveBuffer.clear();
        AnswerAwaited = false;
        RequestAfterPoll = nullptr;
        LinkLost();
        if (PendingCommand == Tag::Probe) {
            if (port_->isOpen())
                port_->close();
            PortIndex += 1;
            if (PortIndex > 10) {
                Box(MsgIcon::Warning, QStringLiteral("No COM port or connection is found\r\nplease check USB cable "
                                                     "and that the power(12V) is connected to ECU "));
            } else {
                ProbePort();
            }
        }
        return;
    }

    switch (PendingCommand) {
    case Tag::Connect: ConnectDongle(); break;
    case Tag::Probe: ProbePort(); break;
    // The dongle talks Space parity only; its 0x84 echo may already have
    // switched the line to Mark when a stray byte after it is rejected.
    case Tag::Setup1: port_->setParity(Parity::Space); SetupDongle1(); break;
    case Tag::Setup2: port_->setParity(Parity::Space); SetupDongle2(); break;
    case Tag::Setup3: port_->setParity(Parity::Space); SetupDongle3(); break;
    case Tag::Version: RequestVersion(); break;
    case Tag::VersionForDownload: RequestVersionForDownload(); break;
    case Tag::SerialNumber: RequestSerialNumber(); break;
    case Tag::AccessLevel: RequestAccessLevel(); break;
    case Tag::AccessLevelForDownload: RequestAccessLevelForDownload(); break;
    case Tag::LiveData:
        // A password or level request waiting behind this poll goes in its place.
        if (RequestAfterPoll) {
            Timer2.setEnabled(false);
            std::exchange(RequestAfterPoll, nullptr)();
        } else if (!Timer1.enabled()) {
            PollLiveData();
        }
        // Otherwise the poll clock repeats the poll at its next tick; a
        // re-send here as well would put two polls on the line at once
        // (the time-out falls on a tick).
        break;
    case Tag::ReadBlock: ReadBlock(BlockStart, BlockLength); break;
    case Tag::WriteWord:
        WriteWord();
        if (SequenceStep != 0)
            Timer3.setEnabled(true);
        break;
    case Tag::WriteTestOutput:
        LinkAction = 1;
        Timer4.setEnabled(true);
        if (SequenceStep != 0)
            Timer3.setEnabled(true);
        break;
    case Tag::Restart:
        // The same byte again; the pending tag and the step stay as they are.
        SendRequest(Frame::Restart());
        break;
    case Tag::Lock: SendLock(); break;
    case Tag::SendAccessLevel: SendAccessLevel(PackAccessWord()); break;
    case Tag::CheckPassword: CheckPassword(ui.MaskEdit_Password->text()); break;
    case Tag::ChangePassword: ChangePassword(ui.MaskEdit_Password->text()); break;
    default: break;
    }
}

void TForm1::ComPort1Break() { Box(MsgIcon::Error, QStringLiteral("Comm error break 0")); }

void TForm1::ComPort1Error() { Box(MsgIcon::Error, QStringLiteral("Comm error break 1")); }

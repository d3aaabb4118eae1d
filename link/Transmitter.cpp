// The transmitter: every request goes out through SendRequest, one at a time.
#include "app/TForm1.h"
#include "access/Password.h"
#include "link/Frames.h"
#include "platform/ComPort.h"

bool TForm1::SendRequest(const QByteArray& frame)
{
    if (!port_->isOpen()) {
        Box(MsgIcon::Error, QStringLiteral("USB rrrrr communicatie error"));
        return false;
    }
    return LateAnswers.send(PendingCommand, frame);
}

bool TForm1::WriteRequest(const QByteArray& frame, bool held)
{
    ReceiveCount = 0;
    ReceiveBuffer.clear();
    // Whatever came before this request cannot be its answer: an answer to
    // an abandoned request, unread while the link was stopped.
    port_->purgeInput();
    if (!port_->write(frame)) {
        StopLink();
        Timer3.setEnabled(false);
        Timer4.setEnabled(false);
        SetOnlineState(false);
        Box(MsgIcon::Error, QStringLiteral("USB communication error"));
        LinkLost();
        return false;
    }
    // A request that had to wait gets its full time-out from now.
    if (held)
        Timer2.restart();
    else
        Timer2.setEnabled(true);
    return true;
}

void TForm1::StopLink()
{
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    LinkBusy = true;
    LateAnswers.dropHeld();
}

// Opens SelectedPort when the port is closed; false when it cannot be opened.
bool TForm1::OpenSelectedPort()
{
    if (port_->isOpen())
        return true;
    port_->setPortName(SelectedPort);
    return port_->open();
}

namespace {
// Builders marked so in the request table also restart the time-out once more
// and show the error count.
void afterLabelledSend(TForm1& f)
{
    f.Timer2.setEnabled(true);
    f.ShowCommErrors();
}
} // namespace

void TForm1::ConnectDongle()
{
    // A new connection abandons whatever answer the last one awaited.
    AnswerAwaited = false;
    RequestAfterPoll = nullptr;
    PendingCommand = Tag::Connect;
    bool ok = true;
    if (port_->isOpen() && port_->portName() != SelectedPort)
        port_->close();
    port_->setPortName(SelectedPort);
    if (!port_->isOpen())
        ok = port_->open();
    if (ok) {
        port_->beginUpdate();
        port_->purgeInput();
        port_->purgeOutput();
        port_->setParity(Parity::Space);
        port_->endUpdate();
    }
    if (!ok) {
        StopLink();
        Timer3.setEnabled(false);
        Timer4.setEnabled(false);
        if (FirstConnectAttempt) {
            Timer5.setEnabled(true);
        } else {
            SetOnlineState(false);
            DownloadRunning = false;
            Box(MsgIcon::Error, QStringLiteral("COM port not available or USB cable not connected"));
        }
        return;
    }
    SendRequest(Frame::Version());
}

void TForm1::ProbePort()
{
    PendingCommand = Tag::Probe;
    bool ok = true;
    if (!port_->isOpen()) {
        const int count = ui.ComboBox_Manual_select_comport->count();
        if (PortIndex < 0 || PortIndex >= count) {
            ok = false;
        } else {
            port_->setPortName(ui.ComboBox_Manual_select_comport->itemText(PortIndex));
            ok = port_->open();
            if (ok) {
                port_->purgeInput();
                port_->purgeOutput();
            }
        }
    }
    if (!ok) {
        StopLink();
        Timer3.setEnabled(false);
        Timer4.setEnabled(false);
        SetOnlineState(false);
        LinkAction = 19;
        PortIndex += 1;
        if (PortIndex <= 10) {
            Timer4.setEnabled(true);
        } else {
            ui.Panel_searching_com_port->setVisible(false);
            Box(MsgIcon::Warning,
                QStringLiteral("No COM port or connection is found\r\nplease check USB cable and that the "
                               "power(12V) is connected to ECU "));
        }
        return;
    }
    LinkBusy = false;
    port_->setParity(Parity::Space);
    SendRequest(Frame::Version());
}

void TForm1::SetupDongle1()
{
    PendingCommand = Tag::Setup1;
    SendRequest(Frame::SetupDongle1());
    afterLabelledSend(*this);
}

void TForm1::SetupDongle2()
{
    PendingCommand = Tag::Setup2;
    SendRequest(Frame::SetupDongle2());
    afterLabelledSend(*this);
}

void TForm1::SetupDongle3()
{
    PendingCommand = Tag::Setup3;
    SendRequest(Frame::SetupDongle3());
    afterLabelledSend(*this);
}

void TForm1::RequestVersion()
{
    PendingCommand = Tag::Version;
    if (!port_->isOpen()) {
        if (!OpenSelectedPort()) {
            StopLink();
            Timer3.setEnabled(false);
            Timer4.setEnabled(false);
            SetOnlineState(false);
            DownloadRunning = false;
            Box(MsgIcon::Error, QStringLiteral("COM port not available or USB cable not connected 999 !!! "));
            return;
        }
        port_->purgeInput();
        port_->purgeOutput();
    }
    SendRequest(Frame::Version());
}

// The builders for 'v', 'S', 'A', 'p' and 'P' open the port themselves; a
// port that cannot be opened (it vanished since the connection began) ends
// the connection offline and is reported with the port's own error.
namespace {
bool openOrReport(TForm1& f)
{
    if (f.OpenSelectedPort())
        return true;
    f.StopLink();
    f.Timer3.setEnabled(false);
    f.Timer4.setEnabled(false);
    f.SetOnlineState(false);
    f.DownloadRunning = false;
    f.AnswerAwaited = false;
    f.Box(MsgIcon::Error, QStringLiteral("Cannot open %1: %2").arg(f.SelectedPort, f.port().errorString()));
    return false;
}
} // namespace

void TForm1::RequestVersionForDownload()
{
    PendingCommand = Tag::VersionForDownload;
    if (openOrReport(*this))
        SendRequest(Frame::Version());
}

void TForm1::RequestSerialNumber()
{
    PendingCommand = Tag::SerialNumber;
    if (openOrReport(*this))
        SendRequest(Frame::SerialNumber());
}

void TForm1::RequestAccessLevel()
{
    if (!(IsOnline() && port_->isOpen()))
        return;
    PendingCommand = Tag::AccessLevel;
    SendRequest(Frame::AccessLevel());
    afterLabelledSend(*this);
}

void TForm1::RequestAccessLevelForDownload()
{
    if (!(IsOnline() && port_->isOpen()))
        return;
    PendingCommand = Tag::AccessLevelForDownload;
    SendRequest(Frame::AccessLevel());
    afterLabelledSend(*this);
}

void TForm1::ReadBlock(int start, int count)
{
    BlockStart = start;
    BlockLength = count;
    if (!(IsOnline() && port_->isOpen()))
        return;
    port_->purgeInput();
    port_->purgeOutput();
    PendingCommand = Tag::ReadBlock;
    SendRequest(Frame::ReadBlock(start, count));
}

void TForm1::WriteWord()
{
    if (!(IsOnline() && port_->isOpen())) {
        StepReady = true;
        return;
    }
    PendingCommand = Tag::WriteWord;
    SendRequest(Frame::WriteWord(WritePayload));
}

void TForm1::WriteTestOutput()
{
    if (!(IsOnline() && port_->isOpen())) {
        StepReady = true;
        return;
    }
    PendingCommand = Tag::WriteTestOutput;
    SendRequest(Frame::WriteWord(WritePayload));
}

void TForm1::PollLiveData()
{
    if (!(IsOnline() && port_->isOpen()))
        return;
    PendingCommand = Tag::LiveData;
    SendRequest(Frame::LiveData());
    Timer1.setEnabled(true);
    afterLabelledSend(*this);
}

void TForm1::SendRestart()
{
    SequenceStep = 999;
    PendingCommand = Tag::Restart;
    SendRequest(Frame::Restart());
}

void TForm1::SendLock()
{
    if (!IsOnline())
        return;
    PendingCommand = Tag::Lock;
    SendRequest(Frame::Lock());
    afterLabelledSend(*this);
}

// A poll whose answer is on its way would be abandoned by this request and
// its answer judged as this one's: the request waits until the poll's answer
// is handled or the poll is given up. Meanwhile no poll goes out.
bool TForm1::DeferBehindPoll(std::function<void()> request)
{
    if (PendingCommand != Tag::LiveData || !Timer2.enabled())
        return false;
    AnswerAwaited = true;
    RequestAfterPoll = std::move(request);
    return true;
}

void TForm1::SendAccessLevel(int level)
{
    if (DeferBehindPoll([this, level] { SendAccessLevel(level); }))
        return;
    PendingCommand = Tag::SendAccessLevel;
    if (!openOrReport(*this))
        return;
    AnswerAwaited = true;
    SendRequest(Frame::SendAccessLevel(level));
    afterLabelledSend(*this);
}

void TForm1::CheckPassword(const QString& text)
{
    if (DeferBehindPoll([this, text] { CheckPassword(text); }))
        return;
    PendingCommand = Tag::CheckPassword;
    if (!openOrReport(*this))
        return;
    AnswerAwaited = true;
    SendRequest(Frame::Password('p', PasswordToBytes(text)));
    afterLabelledSend(*this);
}

void TForm1::ChangePassword(const QString& text)
{
    if (DeferBehindPoll([this, text] { ChangePassword(text); }))
        return;
    PendingCommand = Tag::ChangePassword;
    if (!openOrReport(*this))
        return;
    AnswerAwaited = true;
    SendRequest(Frame::Password('P', PasswordToBytes(text)));
    afterLabelledSend(*this);
}

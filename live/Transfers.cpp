// Upload (controller -> PC), download (PC -> controller) and lock.
#include "app/TForm1.h"
#include "link/Frames.h"
#include "link/Identification.h"
#include "platform/ComPort.h"

#include <QCheckBox>
#include <bit>
#include <utility>

namespace {
constexpr int kDownloadWords = 22;
}

void TForm1::sBitBtn_UploadClick()
{
    link_.setDownloadMode(false);
    DownloadRunning = false;
    StartUploadSequence();
}

void TForm1::StartUploadSequence()
{
    SetDashboardActive(false);
    link_.stop();
    // No function key may cut into the transfer; its end enables them.
    EnableFunctionKeys(false);
    link_.resetCommErrors();
    ui.Panel_power_to_system_was_interrupted->setVisible(false);
    ui.GroupBox_up_download_menu->setVisible(false);
    ui.GroupBox_gauge_up_down_loading->setTitle(QStringLiteral("Up_loading"));
    ui.Gauge_up_down_loading->setPosition(0);
    ui.GroupBox_gauge_up_down_loading->setVisible(true);
    SequenceStep = 0;
    link_.schedule(LinkAction::Connect);
}

void TForm1::sBitBtn_DownloadClick()
{
    if (RefuseTypedListText())
        return;
    SetDashboardActive(false);
    link_.stop();
    link_.resetCommErrors();
    ui.Panel_power_to_system_was_interrupted->setVisible(false);
    ui.GroupBox_up_download_menu->setVisible(false);
    ui.GroupBox_gauge_up_down_loading->setTitle(QStringLiteral("Down_loading"));
    link_.checkIdentification();
    if (link_.isNewerThanSoftware()) {
        const int answer = Box(MsgIcon::Information,
                               QStringLiteral("ECU is newer then the PC software\n\rPlease download newer PC software"),
                               MsgCancel | MsgIgnore);
        if (answer == MsgCancel) {
            ResumePolling();
            return;
        }
    }
    EnableFunctionKeys(false);
    ui.GroupBox_gauge_up_down_loading->setVisible(true);
    ui.Gauge_up_down_loading->setMaximum(2 * 32 + 2);
    ui.Gauge_up_down_loading->setPosition(0);
    WordIndex = 0;
    WordsAcknowledged = 0;
    DownloadRunning = true;
    link_.setStepReady(true);
    SetOnlineState(true);
    if (!port_->isOpen())
        link_.openSelectedPort(); // a failure here is met again by the connection sequence
    link_.setDownloadMode(true);
    link_.schedule(LinkAction::Connect);
}

void TForm1::SpeedButton_lock_unlockClick()
{
    link_.stop();
    link_.setNextAction(LinkAction::Lock);
    ui.SpeedButton_lock_unlock->setChecked(false);
    link_.linkActionTimer.setEnabled(true);
}

bool TForm1::ApplyRestrictedLevel()
{
    if (NoAccess()) {
        DownloadRunning = false;
        EnableFunctionKeys(false);
        ui.sBitBtn_options_F4->setEnabled(true);
        ui.Panel_dashbord->setVisible(false);
        ui.GroupBox_gauge_up_down_loading->setVisible(false);
        return true;
    }
    if (DashboardOnly()) {
        DownloadRunning = false;
        EnableFunctionKeys(false);
        ui.sBitBtn_options_F4->setEnabled(true);
        ui.GroupBox_gauge_up_down_loading->setVisible(false);
        link_.checkIdentification();
        ui.Panel_dashbord->setVisible(true);
        link_.schedule(LinkAction::Resume);
        // This level exists to show the dashboard, so keep it live.
        link_.pollTimer.setEnabled(true);
        return true;
    }
    return false;
}

void TForm1::ApplyAccessWord(int word)
{
    UnpackAccessWord(word);
    if (ApplyRestrictedLevel())
        return;
    if (link_.pendingTag() == Tag::AccessLevel) {
        link_.checkIdentification();
        // A controller refused by the checks is no newer QTX controller: the
        // page read goes on unread, and its retries take the link offline.
        if (IsQtxProduct(link_.settingsIdentification()) && link_.isNewerThanSoftware()) {
            Box(MsgIcon::Information,
                QStringLiteral("ECU is newer then the PC software\n\rplease download newer PC software"));
            // The upload ends here; nothing is read or polled from this
            // controller, so the window does not stay online.
            link_.stop();
            SetOnlineState(false);
            return;
        }
        ui.Gauge_up_down_loading->setMaximum(2 * 32 + 2);
        ui.Gauge_up_down_loading->setPosition(0);
        ReadStep = 10;
        ReadNextPage();
        return;
    }
    link_.clearReceived();
    link_.setStepReady(true);
    SequenceStep = 10;
    Timer3.setEnabled(true);
}

void TForm1::ReadNextPage()
{
    const std::array<int, 6>& pageStart = link_.pageStart();
    switch (ReadStep) {
    case 10: link_.readBlock(pageStart[0], pageStart[1] - pageStart[0]); break;
    case 20: link_.readBlock(pageStart[1], pageStart[2] - pageStart[1]); break;
    case 30: link_.readBlock(pageStart[2], pageStart[3] - pageStart[2]); break;
    case 40: link_.readBlock(pageStart[3], pageStart[4] - pageStart[3]); break;
    case 78: HandlePageRead(); break;
    default: break;
    }
}

void TForm1::HandlePageRead()
{
    const QByteArray page = link_.received().mid(1);
    switch (ReadStep) {
    case 10: ParseSettingsPage(1, page); ReadStep = 20; break;
    case 20: ParseSettingsPage(2, page); ReadStep = 30; break;
    case 30: ParseSettingsPage(3, page); ReadStep = 40; break;
    case 40: ParseSettingsPage(4, page); ReadStep = 78; break;
    case 78:
        ui.GroupBox_gauge_up_down_loading->setVisible(false);
        EnableFunctionKeys(true);
        ReadStep = 0;
        link_.pollTimer.setEnabled(true);
        return;
    default: return;
    }
    ReadNextPage();
}

void TForm1::Timer3Timer()
{
    if (!link_.stepReady())
        return;
    link_.resume();
    Timer3.setEnabled(false);
    link_.setStepReady(false);
    switch (SequenceStep) {
    case 5:
        SequenceStep = 0;
        link_.setStepReady(true);
        link_.requestSerialNumber();
        break;
    case 10: WritePageStep(1); break;
    case 20: WritePageStep(2); break;
    case 30: WritePageStep(3); break;
    case 40: WritePageStep(4); break;
    case 388:
        link_.responseTimeout.setEnabled(false);
        WordIndex = 0;
        ui.GroupBox_gauge_up_down_loading->setVisible(false);
        SequenceStep = 390;
        link_.setStepReady(true);
        Timer3.setEnabled(true);
        break;
    case 390:
        // Every word is written: what remains is the restart.
        DownloadRunning = false;
        SequenceStep = 999;
        link_.sendRestart();
        break;
    default: break;
    }
}

void TForm1::WritePageStep(int page)
{
    static constexpr int kNext[] = {20, 30, 40, 388};
    // The settings image has one layout, so a download writes words 0-5 and
    // 16-31 however the page-start table was left (it is empty until a
    // controller's identification has been checked).
    const int n = PageWordsWritten(page);
    WordIndex += 1;
    if (WordIndex > n) {
        link_.responseTimeout.setEnabled(false);
        WordIndex = 0;
        SequenceStep = kNext[page - 1];
        link_.setStepReady(true);
        Timer3.setEnabled(true);
        return;
    }
    const int address = PageFirstWord(page) + WordIndex - 1;
    link_.writeWord(Frame::WritePayload(address, PackSettingsWord(address)));
    ui.Gauge_up_down_loading->addProgress(2);
    Timer3.setEnabled(true);
}

void TForm1::LinkLost()
{
    // A download the link gave up on leaves the controller with only some of
    // the new settings, or none: the technician must know. Only words the
    // controller acknowledged count as written.
    if (!std::exchange(DownloadRunning, false))
        return;
    const int written = std::popcount(WordsAcknowledged);
    if (written >= kDownloadWords)
        return; // every word is in; only the restart was not seen
    Box(MsgIcon::Warning, QStringLiteral("Download is not completed !!!\r\r\n") + QString::number(written) +
                              QStringLiteral(" of the 22 settings words are written to the ECU\r\r\n") +
                              QStringLiteral("Please download the settings again !!!"));
}

void TForm1::ResumePolling()
{
    // Back to where the user was: a window online polls.
    if (!IsOnline())
        return;
    link_.resumePolling();
}

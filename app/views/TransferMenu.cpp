// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/TransferMenu.h"

#include <QGroupBox>
#include <QToolButton>

#include "app/views/ViewKit.h"
#include "session/Session.h"
#include "widgets/Fonts.h"
#include "widgets/Widgets.h"

void TransferMenuControls::setupControls(QWidget* form)
{
    place(NAMED(GroupBox_gauge_up_down_loading), form, 104, 426, 560, 84);
    GroupBox_gauge_up_down_loading->setTitle(QStringLiteral("Up_loading"));
    GroupBox_gauge_up_down_loading->setFont(ArialPx(13));
    GroupBox_gauge_up_down_loading->setProperty("overlay", true);
    place(NAMED(Gauge_up_down_loading), GroupBox_gauge_up_down_loading, 14, 32, 532, 36);
    Gauge_up_down_loading->setFont(ArialPx(14, true));
    GroupBox_gauge_up_down_loading->setVisible(false);

    place(NAMED(GroupBox_up_download_menu), form, 204, 121, 360, 232);
    QGroupBox* menu = GroupBox_up_download_menu;
    menu->setTitle(QStringLiteral("Up / Down load"));
    menu->setFont(ArialPx(13));
    menu->setProperty("overlay", true);

    label(NAMED(Label_Upload_txt), menu, QStringLiteral("Up-load :"), 14, 34, 150, 34,
          Qt::AlignRight | Qt::AlignVCenter);
    transferButton(NAMED(sBitBtn_Upload), menu, true, 176, 34);
    label(NAMED(Label_Download_txt), menu, QStringLiteral("Down-load :"), 14, 80, 150, 34,
          Qt::AlignRight | Qt::AlignVCenter);
    transferButton(NAMED(sBitBtn_Download), menu, false, 176, 80);
    for (QLabel* l : {Label_Upload_txt, Label_Download_txt})
        l->setFont(ArialPx(14, true));

    // The lock is reached by ALT+L; its row stays hidden.
    label(NAMED(Label_program_is_text), menu, QStringLiteral("Lock Program in System:"), 14, 126, 150, 30,
          Qt::AlignRight | Qt::AlignVCenter);
    Label_program_is_text->setVisible(false);
    place(NAMED(SpeedButton_lock_unlock), menu, 176, 126, 80, 30);
    SpeedButton_lock_unlock->setText(QStringLiteral("&Lock"));
    SpeedButton_lock_unlock->setCheckable(true);
    SpeedButton_lock_unlock->setVisible(false);

    button(NAMED(Button_stay_offline), menu, QStringLiteral("Stay &Offline"), 104, 182, 120, 32);
    button(NAMED(Button_cancel_Up_download_menu), menu, QStringLiteral("&Cancel"), 234, 182, 102, 32);
    MarkDialogKey(Button_stay_offline, "cancel");
    MarkDialogKey(Button_cancel_Up_download_menu, "cancel");

    menu->setVisible(false);
}

TransferMenu::TransferMenu(Session& session, std::function<void()> requestDownload, QWidget* form)
    : QObject(form), session_(session), requestDownload_(std::move(requestDownload))
{
    setupControls(form);
    connect(sBitBtn_Upload, &QPushButton::clicked, this, [this] { sBitBtn_UploadClick(); });
    connect(sBitBtn_Download, &QPushButton::clicked, this, [this] { sBitBtn_DownloadClick(); });
    connect(SpeedButton_lock_unlock, &QToolButton::clicked, this, [this] { SpeedButton_lock_unlockClick(); });
    connect(Button_cancel_Up_download_menu, &QPushButton::clicked, this,
            [this] { Button_cancel_Up_download_menuClick(); });
    connect(Button_stay_offline, &QPushButton::clicked, this, [this] { Button_stay_offlineClick(); });

    // A transfer that begins closes the menu; so does a lock that is done.
    connect(&session_, &Session::transferStarted, this, [this] { close(); });
    connect(&session_, &Session::lockDone, this, [this] { close(); });
    connect(&session_, &Session::progressChanged, this, &TransferMenu::ShowProgress);
}

bool TransferMenu::isOpen() const
{
    return GroupBox_up_download_menu->isVisibleTo(GroupBox_up_download_menu->parentWidget());
}

void TransferMenu::offer(bool cancellable)
{
    GroupBox_up_download_menu->setVisible(true);
    Label_program_is_text->setVisible(false);
    SpeedButton_lock_unlock->setVisible(false);
    Button_cancel_Up_download_menu->setVisible(cancellable);
    Button_stay_offline->setVisible(!cancellable);
}

void TransferMenu::close() { GroupBox_up_download_menu->setVisible(false); }

void TransferMenu::sBitBtn_UploadClick() { session_.upload(); }

void TransferMenu::sBitBtn_DownloadClick()
{
    if (requestDownload_)
        requestDownload_();
    else
        session_.download();
}

void TransferMenu::SpeedButton_lock_unlockClick()
{
    SpeedButton_lock_unlock->setChecked(false);
    session_.lock();
}

void TransferMenu::Button_cancel_Up_download_menuClick()
{
    close();
    emit closed();
}

void TransferMenu::Button_stay_offlineClick()
{
    close();
    emit closed();
    session_.goOffline();
}

void TransferMenu::ShowProgress(const TransferProgress& progress)
{
    GroupBox_gauge_up_down_loading->setTitle(progress.download ? QStringLiteral("Down_loading")
                                                               : QStringLiteral("Up_loading"));
    Gauge_up_down_loading->setMaximum(progress.maximum);
    Gauge_up_down_loading->setPosition(progress.position);
    GroupBox_gauge_up_down_loading->setVisible(progress.shown);
}

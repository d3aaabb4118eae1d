// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Up / Down load menu and the transfer's progress: upload and download
// (and the lock, reached by ALT+L) started on the session, and how far the
// running transfer has come.
#include <QObject>

#include <functional>

class ProgressGauge;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class Session;
struct TransferProgress;

struct TransferMenuControls {
    QGroupBox* GroupBox_up_download_menu = nullptr;
    QLabel* Label_Upload_txt = nullptr;
    QPushButton* sBitBtn_Upload = nullptr;
    QLabel* Label_Download_txt = nullptr;
    QPushButton* sBitBtn_Download = nullptr;
    QLabel* Label_program_is_text = nullptr;
    QToolButton* SpeedButton_lock_unlock = nullptr;
    QPushButton* Button_stay_offline = nullptr;
    QPushButton* Button_cancel_Up_download_menu = nullptr;

    QGroupBox* GroupBox_gauge_up_down_loading = nullptr;
    ProgressGauge* Gauge_up_down_loading = nullptr;

    // Builds the menu and the progress group on `form`, both hidden.
    void setupControls(QWidget* form);
};

class TransferMenu : public QObject, public TransferMenuControls {
    Q_OBJECT

public:
    // `requestDownload` is what Download does: the window checks the
    // settings and asks before it starts the download (session.download()
    // when not given).
    TransferMenu(Session& session, std::function<void()> requestDownload, QWidget* form);

    bool isOpen() const;
    // The menu with its Cancel (F7), or, after the window went offline for
    // it, with Stay Offline.
    void offer(bool cancellable);
    void close();

    void sBitBtn_UploadClick();
    void sBitBtn_DownloadClick();
    void SpeedButton_lock_unlockClick();
    void Button_cancel_Up_download_menuClick();
    void Button_stay_offlineClick();
    void ShowProgress(const TransferProgress& progress);

signals:
    // Closed by its Cancel or Stay Offline: the function keys are the user's again.
    void closed();

private:
    Session& session_;
    std::function<void()> requestDownload_;
};

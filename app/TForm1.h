// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the shell around its controller session and its views.
// It owns the session, the settings document and the views (app/views),
// keeps the frame, the function keys, the key preview and the boxes, and
// decides which view shows.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "app/MainWindowUi.h"
#include "session/Session.h"
#include "platform/DesktopOpen.h"
#include "platform/MessageBoxes.h"
#include "platform/SerialPorts.h"
#include "platform/ShippedFiles.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsHistory.h"
#include "settings/SettingsImage.h"

class Clock;
class ComPort;
class QDialog;
class TOKBottomDlg_openingsscherm;
class TForm3;
class TForm5;
class TForm9;

// What the window needs from its surroundings; tests hand in virtual time, a
// simulated port and recording message boxes.
struct FormPlatform {
    Clock* clock = nullptr;
    ComPort* port = nullptr;
    MessageBoxes* boxes = nullptr;
    // Runs a modal dialog and returns its result (QDialog::exec in the program).
    std::function<int(QDialog*)> execModal;
    // Chooses a file for the map-file commands: (save?, title, folder, default
    // name) -> path, empty when cancelled.
    std::function<QString(bool save, const QString& folder, const QString& defaultName)> chooseFile;
    // The same for a DBC file (the CAN settings box's import and export).
    std::function<QString(bool save, const QString& folder, const QString& defaultName)> chooseDbcFile;
    // Opens a document or a folder with the desktop's program for it;
    // calls `failed` with the reason when it cannot, possibly later.
    std::function<void(const QString& path, const OpenFailed& failed)> openDocument;
    // The serial ports the system reports (USB adapters first), and what
    // the system knows of each.
    std::function<QStringList()> serialPorts;
    std::function<QList<SerialPortEntry>()> serialPortDetails;
    // Where windows may go on the screen; the window's screen when not given.
    std::function<QRect()> availableGeometry;
    QString programDirectory; // with trailing separator
    QStringList args;         // command-line parameters, program name excluded
    QString mapFile;          // named on the command line: opened at start as F2 opens one
    // Where the files shipped with the program are; the program folder when empty.
    ShippedFiles shippedFiles;
    // Where recordings go; the user's documents folder when empty.
    QString recordingsFolder;
    // Asks for a recording to open in the plot, starting in a folder; empty
    // when cancelled.
    std::function<QString(const QString& folder)> chooseRecording;
    // The built-in simulated controller (--simulate): nothing of it reaches
    // the user's real files, neither com.ini nor the backups.
    bool simulated = false;
};

class AccessView;
class CompareView;
class DashboardView;
class PortView;
class PumpTestView;
class RecordingView;
class ScalingView;
class OptionsView;
struct OptionsSurroundings;
class TransferMenu;
struct PortViewPlatform;
struct WindowScale;

class TForm1 : public QWidget, private SessionUser {
    Q_OBJECT

public:
    explicit TForm1(FormPlatform platform, QWidget* parent = nullptr);
    ~TForm1() override;

    // The frame and the controls the window itself shows and binds.
    MainWindowUi ui;
    // The separate windows: the preset grid (which holds the presets) is made
    // with the main window, the other two when first shown.
    struct AuxWindowSet {
        std::unique_ptr<TForm3> form3;
        std::unique_ptr<TForm5> form5;
        std::unique_ptr<TForm9> form9;
    } aux_;
    TForm3& ModeInformationWindow();
    TForm5& ShortcutsWindow();

    // --- start-up state ---
    QString ProgramDirectory;
    bool AutoConnect = true;
    bool TestMode = false;
    bool SplashShown = false;
    int CurrentScale = 96; // the scale the windows are drawn at now
    int SavedPPI = 96;     // the scale of sc.ini
    int DashboardFontPpi = 100;

    // --- settings ---
    // The settings in hand, which the controls show and edit, uploads fill,
    // downloads and map files take.
    SettingsDocument& settings() { return settings_; }
    const SettingsDocument& settings() const { return settings_; }
    // The steps Undo and Redo take back and do again.
    SettingsHistory& history() { return history_; }
    // The last map file a save completed: what the next save proposes.
    QString SavedMapFileName;
    QString HelpDocumentName;

    // --- start-up and closing (app/TForm1.cpp) ---
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    bool HasSwitch(const QString& sw, Qt::CaseSensitivity cs) const;

    // --- status look (app/StatusLook.cpp) ---
    bool IsOnline() const { return session_.online(); }
    void SetOnlineState(bool online) { session_.setOnlineState(online); }

    // --- display scaling (app/Scaling.cpp) ---
    void ApplyScale(int ppi);
    // The largest scale at which the window still fits on its screen.
    int LargestFittingScale() const;
    void AdjustDashboardFonts();

    // --- views and keys (app/Views.cpp) ---
    void EnableFunctionKeys(bool enabled);
    int MessageBoxLeft() const;
    int MessageBoxTop() const;
    int Box(MsgIcon icon, const QString& text, int buttons = MsgOk, const QMap<int, QString>& captions = {});
    void FormKeyDown(int key, bool alt);
    void sBitBtn_options_F4Click();
    void sBitBtn_up_download_F7Click();
    void Panel_dashbordClick();
    void OnlineOfflineCommand(bool fromKey);
    // The options view's OK: its "Verify download" put into effect and kept,
    // the settings sent when online.
    void OptionsAccepted();
    void sBitBtn_comportClick();
    void Label_comm_errorsClick();
    // F5: the pump test, which needs the controller.
    void sBitBtn_Pump_test_F5Click();
    void sBitBtn_Help_F1Click();
    void AdvSmoothStatusIndicator1Click();
    // Where a file shipped with the program is read from.
    QString ShippedFile(const QString& name) const;
    void SelectHelpDocument();
    void OpenHelpDocument();
    // Opens a file or folder with the desktop; a box names it when that fails.
    void OpenDocument(const QString& path);
    // An overlay view other than the progress group is open.
    bool OverlayViewOpen() const;
    bool NoAccess() const;
    bool DashboardOnly() const;

    // --- the write preview (app/WritePreview.cpp) ---
    // Before settings go to the controller: shows what they change there
    // (the controller as last read in this session, read first when it was
    // not and the link can) and asks. `write` runs when the user says Write,
    // `cancelled` when not; either may come after the read.
    void ConfirmWrite(std::function<void()> write, std::function<void()> cancelled = {});

    // --- the port button (app/PortButton.cpp) ---
    // The port button names `port` (the whole name in its hint, the last
    // part on the button when the whole name does not fit).
    void ShowPortOnButton(const QString& port);

    // --- power-interruption panel (app/Dashboard.cpp) ---
    void ShowPowerInterrupted(bool interrupted);

    // --- the views ---
    DashboardView& dashboardView() { return *dashboardView_; }
    PumpTestView& pumpTestView() { return *pumpTestView_; }
    TransferMenu& transferMenu() { return *transferMenu_; }
    RecordingView& recordingView() { return *recordingView_; }
    PortView& portView() { return *portView_; }
    AccessView& accessView() { return *accessView_; }
    ScalingView& scalingView();
    OptionsView& optionsView() { return *optionsView_; }
    // The views a user opens over the dashboard: the options view, the
    // up/download menu, the pump test, the port, the access levels and the password.
    QList<QWidget*> OverlayViews() const;

    // --- transfers (app/Views.cpp) ---
    void ShowRestrictedLevel(const AccessLevels& levels);

    // --- CAN presets: the grid window, shown in test mode (app/Help.cpp) ---
    void Button_mmu_weergevenClick();

    // --- compare (app/CompareCommands.cpp) ---
    void sBitBtn_compare_F6Click();
    void ShowComparison(const SettingsWords& other, const QString& otherCaption);
    CompareView* compareWindow() const { return compareView_; }

    // --- closing (app/CloseQuestions.cpp) ---
    // The questions before the window closes; false: it stays open.
    bool CloseQuestionsAnswered();

    // --- map files (app/MapFileCommands.cpp) ---
    void sBitBtn_openfile_F2Click();
    // What F2 does once a file is chosen: open it, go offline and offer
    // the download.
    void OpenMapFileAndOfferDownload(const QString& path);
    void sBitBtn_savefile_F3Click();
    bool SaveMapFile();
    void OpenMapFile();
    // After an open: a file of another size than a map file's, and the
    // settings it holds outside their controls' ranges.
    void WarnOfUnusualMapFile(qint64 bytesRead, const SettingsWords& words);

    // --- recording and the plot ---
    // Where recordings go: the user's documents unless the platform says.
    QString RecordingsFolder() const;

    ComPort& port() { return *port_; }
    Clock& clock() { return *clock_; }
    Session& session() { return session_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every message and question of the session: a message box.
    int say(MsgIcon icon, const QString& text, int buttons, Question question) override;
    // What the session reports.
    void connectSession();
    void ShowOnlineState(bool online);
    // The read-back after a download: a confirmation, or what differs.
    void ShowReadBack(const SettingsWords& written, const std::optional<SettingsWords>& readBack);
    // What a controller held, kept in the backup folder; a failure is logged
    // and never stops the transfer.
    // `unlessNewest`: not when that controller's newest backup holds the
    // same (a compare reads the controller again and again).
    void KeepBackup(const SettingsWords& words, bool unlessNewest = false);
    void LoadReadBackOption();
    // What the connected controller holds, as last read or written in this
    // session, and whose it is; what the write preview compares with.
    void KeepControllerSettings(const SettingsWords& words);
    std::optional<SettingsWords> controllerSettings_;
    QString controllerSettingsSerial_;
    // A write waiting for the controller's settings to be read first.
    struct PendingWrite {
        std::function<void()> write, cancelled;
    };
    std::optional<PendingWrite> writeAfterRead_;
    bool ShowWritePreview(const std::optional<SettingsWords>& controller);
    CompareView* compareView_ = nullptr; // made on first use
    // The settings, which the options view's controls show and edit.
    SettingsDocument settings_{SettingsDocument::OutOfRange::Clamp};
    SettingsHistory history_{settings_};
    // The settings before the running upload: its pages become one step.
    std::optional<SettingsRecord> beforeUpload_;

    // The screen area windows may use.
    QRect AvailableGeometry() const;
    // Scales a window of the program's own (compare, plot) from its designed
    // size and places it over this one, within the screen.
    void PlaceOwnWindow(QWidget* window) const;

    void connectHandlers();
    bool shown_ = false;
    Clock* clock_;
    ComPort* port_;
    MessageBoxes* boxes_;
    FormPlatform platform_;
    Session session_;
    DashboardView* dashboardView_ = nullptr;
    PumpTestView* pumpTestView_ = nullptr;
    TransferMenu* transferMenu_ = nullptr;
    RecordingView* recordingView_ = nullptr;
    PortView* portView_ = nullptr;
    AccessView* accessView_ = nullptr;
    OptionsView* optionsView_ = nullptr;
    // What the port view, the options view and its scaling group ask of the window.
    OptionsSurroundings OptionsViewNeeds();
    PortViewPlatform PortViewNeeds();
    WindowScale ScalingViewNeeds();
};

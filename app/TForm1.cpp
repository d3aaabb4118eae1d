// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TForm1.h"
#include "app/views/AccessView.h"
#include "app/views/DashboardView.h"
#include "app/views/PortView.h"
#include "app/views/PumpTestView.h"
#include "app/views/RecordingView.h"
#include "app/views/ScalingView.h"
#include "app/views/TransferMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QFocusEvent>
#include <QShowEvent>
#include <QWindow>

#include "app/AuxWindows.h"
#include "app/CompareView.h"
#include "app/ProgramInfo.h"
#include "app/ScaleFile.h"
#include "platform/UserFiles.h"
#include "platform/Clock.h"
#include "platform/ComPort.h"
#include "widgets/Fonts.h"
#include "widgets/SkinScaling.h"
#include "app/views/OptionsView.h"

namespace {
// The window sees every key before its controls, and never consumes it. It
// watches the window itself, which is handed each key press once; the
// controls then pass the same event up to their parents, and after a dialog
// opened by the key the focus that told the first of them apart may be gone.
class KeyPreview : public QObject {
public:
    explicit KeyPreview(TForm1* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || watched != form_->windowHandle())
            return false;
        // An open drop-down takes the keys for itself.
        if (QApplication::activePopupWidget())
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        if (UndoRedoKey(ke))
            return false;
        const int k = ke->key();
        int code = 0;
        if (k >= Qt::Key_A && k <= Qt::Key_Z)
            code = 'A' + (k - Qt::Key_A);
        else if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
            code = 112 + (k - Qt::Key_F1);
        else if (k == Qt::Key_Return || k == Qt::Key_Enter)
            code = 13;
        // The window hands the key on to its focused control.
        if (code == 13 && form_->focusWidget() == form_->accessView().MaskEdit_Password)
            form_->accessView().MaskEdit_PasswordKeyDown(13);
        else if (code && code != 13)
            form_->FormKeyDown(code, ke->modifiers() & Qt::AltModifier);
        return false;
    }

private:
    // Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo a settings step, unless
    // the focused box has typing of its own to take back: then the box
    // does, as everywhere else, and what it gives back is its edit. Once
    // the window has taken a step, the box's own earlier typing is no longer
    // taken back or done again, so that the two never interleave.
    bool UndoRedoKey(const QKeyEvent* ke) const
    {
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        const bool undo = ke->key() == Qt::Key_Z && mods == Qt::ControlModifier;
        const bool redo = (ke->key() == Qt::Key_Y && mods == Qt::ControlModifier) ||
                          (ke->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier));
        if (!undo && !redo)
            return false;
        QWidget* focus = form_->focusWidget();
        auto* edit = qobject_cast<QLineEdit*>(focus);
        if (!edit && focus) // a spin box or an editable list
            edit = focus->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        if (edit && !edit->isReadOnly()) {
            if (undo && ke->matches(QKeySequence::Undo) && edit->isUndoAvailable())
                return true;
            if (redo && ke->matches(QKeySequence::Redo) && edit->isRedoAvailable())
                return true;
        }
        if (undo)
            form_->optionsView().Button_UndoClick();
        else
            form_->optionsView().Button_RedoClick();
        if (edit && !edit->isReadOnly())
            edit->setText(edit->text()); // the same text, without its undo
        return true;
    }

    TForm1* form_;
};
} // namespace

TForm1::TForm1(FormPlatform platform, QWidget* parent)
    : QWidget(parent),
      clock_(platform.clock),
      port_(platform.port),
      boxes_(platform.boxes),
      platform_(std::move(platform)),
      session_(*clock_, *port_, *this)
{
    setObjectName(QStringLiteral("Form1"));
    ui.setupUi(this);
    dashboardView_ = new DashboardView(this);
    // Under everything but the function keys, as designed.
    dashboardView_->Panel_dashbord->stackUnder(ui.Panel_power_to_system_was_interrupted);
    // Over the dashboard, under the views it opens.
    optionsView_ = new OptionsView(session_, settings_, history_, OptionsViewNeeds(), ScalingViewNeeds(), this);
    pumpTestView_ = new PumpTestView(session_.pumpTest(), this);
    transferMenu_ = new TransferMenu(
        session_,
        [this] {
            if (!optionsView_->RefuseTypedListText())
                ConfirmWrite([this] { session_.download(); });
        },
        this);
    // The progress shows under the power-interruption panel and the views,
    // as designed.
    transferMenu_->GroupBox_gauge_up_down_loading->stackUnder(ui.Panel_power_to_system_was_interrupted);
    RecordingSurroundings recording;
    recording.clock = clock_;
    recording.boxes = boxes_;
    recording.box = [this](MsgIcon icon, const QString& text) { return Box(icon, text); };
    recording.folder = [this] { return RecordingsFolder(); };
    recording.chooseRecording = platform_.chooseRecording;
    recording.placeWindow = [this](QWidget* window) { PlaceOwnWindow(window); };
    recording.openDocument = [this](const QString& path) { OpenDocument(path); };
    recordingView_ = new RecordingView(session_, std::move(recording), this);
    const UserMessages boxes([this](MsgIcon icon, const QString& text, int buttons, Question) {
        return Box(icon, text, buttons);
    });
    portView_ = new PortView(session_, PortViewNeeds(), boxes, this);
    accessView_ = new AccessView(session_, this);
    // The menu that F10 brings up from any view shows on top of it.
    transferMenu_->GroupBox_up_download_menu->raise();
    setWindowTitle(QStringLiteral("Quorvel Fuel pump controller"));
    connectHandlers();
    connectSession();
    qApp->installEventFilter(new KeyPreview(this));
    FormCreate();
    aux_.form9 = std::make_unique<TForm9>();
    // The separate windows follow the scale read at creation.
    if (CurrentScale != 96)
        ScaleWindow(aux_.form9.get(), CurrentScale);
    // The settings the program starts with are nobody's edits, also when the
    // window closes before it was first shown (a box at start-up still open).
    settings_.markKept();
}

TForm1::~TForm1() = default;

// Made when first asked for: the start does not wait for windows it does not show.
TForm3& TForm1::ModeInformationWindow()
{
    if (!aux_.form3) {
        aux_.form3 = std::make_unique<TForm3>();
        if (CurrentScale != 96)
            ScaleWindow(aux_.form3.get(), CurrentScale);
    }
    return *aux_.form3;
}

TForm5& TForm1::ShortcutsWindow()
{
    if (!aux_.form5) {
        aux_.form5 = std::make_unique<TForm5>();
        // F1 in the shortcuts window opens the help as it does here.
        connect(aux_.form5.get(), &TForm5::helpRequested, this, [this] { OpenHelpDocument(); });
        connect(aux_.form5.get(), &TForm5::logFolderRequested, this,
                [this](const QString& folder) { OpenDocument(folder); });
        if (CurrentScale != 96)
            ScaleWindow(aux_.form5.get(), CurrentScale);
    }
    return *aux_.form5;
}

bool TForm1::HasSwitch(const QString& sw, Qt::CaseSensitivity cs) const
{
    // Only the first three parameters count.
    const QStringList& a = platform_.args;
    for (int i = 0; i < qMin(3, int(a.size())); ++i) {
        if (a[i].compare(sw, cs) == 0)
            return true;
    }
    return false;
}

QString TForm1::ShippedFile(const QString& name) const
{
    return platform_.shippedFiles.isEmpty() ? ProgramDirectory + name : platform_.shippedFiles.path(name);
}

void TForm1::FormCreate()
{
    AutoConnect = true;
    ProgramDirectory = platform_.programDirectory;
    if (!ProgramDirectory.isEmpty() && !ProgramDirectory.endsWith(QLatin1Char('/')))
        ProgramDirectory += QLatin1Char('/');
    TestMode = false;

    // A scale saved on a larger screen is drawn as large as this one allows.
    SavedPPI = qMin(ReadScaleSetting(UserFiles::ForProgramIn(ProgramDirectory)), LargestFittingScale());
    if (!HasSwitch(QStringLiteral("-O"), Qt::CaseSensitive)) {
        // Without a parent: a shown child window would make this window's
        // own native window now, before it is moved to the corner below,
        // and the window manager would then place it where it likes.
        TOKBottomDlg_openingsscherm splash;
        ScaleWindow(&splash, SavedPPI);
        splash.Label1->setText(QStringLiteral("Quorvel Fuel pump controller Q-TX Fuel pump controller"));
        SplashShown = true;
        if (platform_.execModal)
            platform_.execModal(&splash);
    }

    if (HasSwitch(QStringLiteral("-T"), Qt::CaseInsensitive))
        TestMode = true;
    if (HasSwitch(QStringLiteral("-C"), Qt::CaseInsensitive))
        AutoConnect = false;

    move(0, 0);
    ApplyScale(SavedPPI);
}

void TForm1::FormShow()
{
    portView_->LoadPortList();
    portView_->LoadPortSetting();
    LoadReadBackOption();

    session_.setTestMode(TestMode);

    dashboardView_->SetDashboardActive(false);
    optionsView_->ComboBox_Load_input->setCurrentIndex(0);
    optionsView_->sComboBox_Pump_activate_input->setCurrentIndex(0);
    optionsView_->sComboBox_Prime_puls->setCurrentIndex(0);
    EnableFunctionKeys(false);

    setWindowTitle(QStringLiteral("Quorvel Fuel pump controller Q-TX ") + kVersionLabel);

    // Overlay views, in designed client coordinates.
    MoveDesigned(optionsView_->Panel_Options, {5, 0});
    MoveDesigned(pumpTestView_->sGroupBox_Pump_test, {13, 47});
    MoveDesigned(optionsView_->GroupBox_Pump_settings, {5, 35});
    MoveDesigned(transferMenu_->GroupBox_up_download_menu, {204, 121});
    MoveDesigned(ui.Panel_power_to_system_was_interrupted, {216, 144});
    MoveDesigned(portView_->GroupBox_set_communicationport, {196, 176});
    MoveDesigned(accessView_->GroupBox_Settings, {188, 115});
    MoveDesigned(accessView_->GroupBox_Change_password, {196, 147});
    MoveDesigned(transferMenu_->GroupBox_gauge_up_down_loading, {104, 426});

    AdjustDashboardFonts();
    optionsView_->FillPresetList();
    // The mode information is reachable: its "?" stands beside the load-input list.
    optionsView_->AdvSmoothStatusIndicator1->setVisible(true);
    ui.Button_mmu_weergeven->setVisible(TestMode);
    settings_.markKept();
    // Setting up the controls and the first preset is no step of the user's.
    history_.clear();
    // A map file named on the command line (a double click in the file
    // manager) is opened as F2 opens one, in place of the start-up upload,
    // which would overwrite its settings.
    if (!platform_.mapFile.isEmpty()) {
        session_.startUp(false);
        OpenMapFileAndOfferDownload(platform_.mapFile);
        return;
    }
    session_.startUp(AutoConnect);
    // Not connecting: the window says so, rather than show a transfer at 0 %
    // that never starts, and leaves the map files and options to the user.
    if (!AutoConnect)
        session_.goOffline();
}

bool TForm1::FormCloseQuery()
{
    if (!CloseQuestionsAnswered())
        return false;
    session_.stop();
    return true;
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery()) {
        // Nothing may go out once the window is going away.
        session_.shutDown();
        recordingView_->StopRecording();
        // The program ends with this window: none of its others may stay
        // behind, or keep it running.
        QWidget* const others[] = {aux_.form3.get(), aux_.form5.get(), aux_.form9.get(), compareView_,
                                   recordingView_->plotWindow()};
        for (QWidget* window : others) {
            if (window)
                window->close();
        }
        event->accept();
    } else {
        event->ignore();
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        // A click travels up from the control under the mouse; act on it once.
        const auto* me = static_cast<QMouseEvent*>(event);
        if (w == ui.Label_comm_errors && me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint()))
            Label_comm_errorsClick();
        break;
    }
    case QEvent::Show:
        // An opening view covers the power-interruption panel, which is
        // larger than some of them on one side or another.
        if (OverlayViews().contains(w))
            ui.Panel_power_to_system_was_interrupted->setVisible(false);
        break;
    default:
        break;
    }
    return false;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Binds the controls' events to the window's handlers. Only user actions are
// bound: a value set from code runs no handler.
#include "app/AuxWindows.h"
#include "app/TForm1.h"
#include "app/views/AccessView.h"
#include "app/views/DashboardView.h"
#include "app/views/PortView.h"
#include "app/views/PumpTestView.h"
#include "app/views/RecordingView.h"
#include "app/views/TransferMenu.h"
#include "widgets/Gauges.h"
#include "app/views/OptionsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

void TForm1::connectHandlers()
{
    auto click = [this](QAbstractButton* b, void (TForm1::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    click(ui.sBitBtn_Help_F1, &TForm1::sBitBtn_Help_F1Click);
    click(ui.sBitBtn_openfile_F2, &TForm1::sBitBtn_openfile_F2Click);
    click(ui.sBitBtn_savefile_F3, &TForm1::sBitBtn_savefile_F3Click);
    click(ui.sBitBtn_options_F4, &TForm1::sBitBtn_options_F4Click);
    click(ui.sBitBtn_Pump_test_F5, &TForm1::sBitBtn_Pump_test_F5Click);
    connect(ui.sBitBtn_record_F8, &QPushButton::clicked, recordingView_, &RecordingView::sBitBtn_record_F8Click);
    connect(ui.sBitBtn_plot_F9, &QPushButton::clicked, recordingView_, &RecordingView::sBitBtn_plot_F9Click);
    connect(recordingView_, &RecordingView::recordingChanged, this, [this](bool on) {
        ui.sBitBtn_record_F8->setToolTip(on ? QStringLiteral("Stop recording") : QStringLiteral("Record live data"));
    });
    click(ui.sBitBtn_up_download_F7, &TForm1::sBitBtn_up_download_F7Click);
    click(ui.sBitBtn_compare_F6, &TForm1::sBitBtn_compare_F6Click);
    click(ui.sBitBtn_comport, &TForm1::sBitBtn_comportClick);
    // The power-interruption panel's own upload and download.
    connect(ui.sBitBtn_Upload2, &QPushButton::clicked, transferMenu_, &TransferMenu::sBitBtn_UploadClick);
    connect(ui.sBitBtn_Download2, &QPushButton::clicked, transferMenu_, &TransferMenu::sBitBtn_DownloadClick);
    connect(transferMenu_, &TransferMenu::closed, this, [this] { EnableFunctionKeys(true); });

    click(ui.Button_mmu_weergeven, &TForm1::Button_mmu_weergevenClick);
    ui.Label_comm_errors->installEventFilter(this);
    for (QWidget* view : OverlayViews())
        view->installEventFilter(this);
    connect(pumpTestView_, &PumpTestView::closed, this, [this] { EnableFunctionKeys(true); });
    connect(portView_, &PortView::portNamed, this, &TForm1::ShowPortOnButton);
    connect(portView_, &PortView::closed, this, [this] { optionsView_->ShowOptionsButtons(true); });
    connect(accessView_, &AccessView::closed, this, [this] {
        optionsView_->close();
        EnableFunctionKeys(true);
    });
    connect(optionsView_, &OptionsView::accepted, this, &TForm1::OptionsAccepted);
    connect(optionsView_, &OptionsView::cancelled, this, [this] {
        EnableFunctionKeys(true);
        session_.resumePolling();
    });
    connect(optionsView_, &OptionsView::accessLevelsRequested, accessView_, &AccessView::open);
    connect(optionsView_, &OptionsView::modeInformationRequested, this, &TForm1::AdvSmoothStatusIndicator1Click);
    connect(dashboardView_, &DashboardView::clicked, this, &TForm1::Panel_dashbordClick);
    connect(dashboardView_, &DashboardView::powerInterrupted, this, &TForm1::ShowPowerInterrupted);
}

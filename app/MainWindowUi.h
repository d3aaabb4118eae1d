// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's frame: the function keys and the power-interruption
// panel. The views (app/views) build their own controls on it.
// Like a generated form header, this brings in every control type it holds.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>

#include "widgets/GradientPanel.h"
#include "widgets/Widgets.h"

struct MainWindowUi {
    // --- function-key column ---
    QPushButton* sBitBtn_Help_F1 = nullptr;
    QPushButton* sBitBtn_openfile_F2 = nullptr;
    QPushButton* sBitBtn_savefile_F3 = nullptr;
    QPushButton* sBitBtn_options_F4 = nullptr;
    QPushButton* sBitBtn_Pump_test_F5 = nullptr;
    QPushButton* sBitBtn_up_download_F7 = nullptr;
    QPushButton* sBitBtn_compare_F6 = nullptr;
    QPushButton* sBitBtn_record_F8 = nullptr;
    QPushButton* sBitBtn_plot_F9 = nullptr;
    QPushButton* sBitBtn_comport = nullptr;
    static constexpr int kPortIconSize = 12; // smaller than the keys': a port name is longer
    QLabel* Label_comm_errors = nullptr;
    QPushButton* Button_mmu_weergeven = nullptr; // test mode only, below F7

    // --- power-interruption panel ---
    QFrame* Panel_power_to_system_was_interrupted = nullptr;
    QLabel* Label_power_to_the_system = nullptr;
    QLabel* Label_was_interruped = nullptr;
    QLabel* Label_see_manual = nullptr;
    QLabel* Label_Upload2_txt = nullptr;
    QPushButton* sBitBtn_Upload2 = nullptr;
    QLabel* Label_Download2_txt = nullptr;
    QPushButton* sBitBtn_Download2 = nullptr;

    // Builds the designed window on `form`, all overlay views hidden, and
    // gives `form` its dialog keys (app/views/ViewKit).
    void setupUi(QWidget* form);
    // The main window's client size as designed (at 96 PPI).
    static QSize designedFormSize() { return {789, 754}; }

private:
    void setupFunctionKeys(QWidget* form);
    void setupPowerPanel(QWidget* form);
};

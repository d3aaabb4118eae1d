// SPDX-License-Identifier: GPL-3.0-or-later
// The pump test view over the session's pump test: the slider sets the
// output, the two picture buttons start and stop the tests, the arc gauge
// counts the flow test's seconds.
#include "app/TForm1.h"
#include "platform/ComPort.h"
#include "widgets/Gauges.h"

#include <QSlider>

namespace {
constexpr int kFuelPumpIdle = 23;
constexpr int kFuelPumpRunning = 28;
constexpr int kFlowIdle = 22;
constexpr int kFlowRunning = 29;

void setTestButton(PictureButton* b, bool running, int idle, int busy)
{
    b->setChecked(running);
    b->setImageIndex(running ? busy : idle);
}
} // namespace

void TForm1::ShowPumpTest()
{
    const PumpTest& test = session_.pumpTest();
    setTestButton(ui.SpeedButton_output_test_Fuel_pump, test.continuousRunning(), kFuelPumpIdle, kFuelPumpRunning);
    setTestButton(ui.SpeedButton_output_test_flowtest, test.flowRunning(), kFlowIdle, kFlowRunning);
    ui.sArcGauge_pump_test_teller->setPosition(test.flowSeconds());
    ui.sArcGauge_pump_test_teller->setVisible(test.counterShown());
}

void TForm1::sBitBtn_Pump_test_F5Click()
{
    // A test needs the controller: offline it would show "running" and send nothing.
    if (!IsOnline() || !port_->isOpen())
        return;
    EnableFunctionKeys(false);
    ui.sGroupBox_Pump_test->setVisible(true);
}

void TForm1::sTrackBar_Test_sliderChange()
{
    ui.sStickyLabel_test_slider_waarde->setText(QString::number(ui.sTrackBar_Test_slider->value()) +
                                                QStringLiteral(" %"));
    session_.pumpTest().setOutput(ui.sTrackBar_Test_slider->value());
}

void TForm1::SpeedButton_output_test_Fuel_pumpClick() { session_.pumpTest().toggleContinuous(); }

void TForm1::SpeedButton_output_test_flowtestClick() { session_.pumpTest().toggleFlow(); }

void TForm1::sButton2Click()
{
    // The slider keeps its position for the next opening.
    session_.pumpTest().stop();
    ui.sGroupBox_Pump_test->setVisible(false);
    EnableFunctionKeys(true);
}

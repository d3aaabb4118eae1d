// The pump test: a slider drives test output word 254 while a test runs; test
// writes and live-data polls alternate so the dashboard keeps updating.
#include "app/TForm1.h"
#include "link/Frames.h"
#include "platform/ComPort.h"
#include "platform/Gauges.h"

#include <QSlider>

namespace {
constexpr int kFuelPumpIdle = 23;
constexpr int kFuelPumpRunning = 28;
constexpr int kFlowIdle = 22;
constexpr int kFlowRunning = 29;
constexpr int kTestOutputAddress = 254;

void setTestButton(PictureButton* b, bool running, int idle, int busy)
{
    b->setChecked(running);
    b->setImageIndex(running ? busy : idle);
}
} // namespace

bool TForm1::PumpTestRunning() const
{
    return ui.SpeedButton_output_test_Fuel_pump->isChecked() ||
           (ui.SpeedButton_output_test_flowtest->isChecked() && Timer6.enabled());
}

void TForm1::PrepareTestWrite()
{
    link_.prepareTestWrite(Frame::WritePayload(kTestOutputAddress, ui.sTrackBar_Test_slider->value()));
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
}

void TForm1::SpeedButton_output_test_Fuel_pumpClick()
{
    if (ui.SpeedButton_output_test_Fuel_pump->imageIndex() == kFuelPumpRunning) {
        setTestButton(ui.SpeedButton_output_test_Fuel_pump, false, kFuelPumpIdle, kFuelPumpRunning);
        return;
    }
    setTestButton(ui.SpeedButton_output_test_Fuel_pump, true, kFuelPumpIdle, kFuelPumpRunning);
    setTestButton(ui.SpeedButton_output_test_flowtest, false, kFlowIdle, kFlowRunning);
    link_.stop();
    PrepareTestWrite();
}

void TForm1::SpeedButton_output_test_flowtestClick()
{
    if (ui.SpeedButton_output_test_flowtest->imageIndex() == kFlowRunning) {
        Timer7.setEnabled(false);
        ui.sArcGauge_pump_test_teller->setVisible(false);
        setTestButton(ui.SpeedButton_output_test_flowtest, false, kFlowIdle, kFlowRunning);
        return;
    }
    setTestButton(ui.SpeedButton_output_test_flowtest, true, kFlowIdle, kFlowRunning);
    setTestButton(ui.SpeedButton_output_test_Fuel_pump, false, kFuelPumpIdle, kFuelPumpRunning);
    link_.stop();
    PrepareTestWrite();
    ui.sArcGauge_pump_test_teller->setPosition(0);
    ui.sArcGauge_pump_test_teller->setVisible(true);
    Timer7.setEnabled(true);
    Timer6.restart();
}

void TForm1::Timer7Timer()
{
    Timer7.setEnabled(false);
    ui.sArcGauge_pump_test_teller->setPosition(ui.sArcGauge_pump_test_teller->position() + 1);
    Timer7.setEnabled(true);
}

void TForm1::Timer6Timer()
{
    ui.sArcGauge_pump_test_teller->setVisible(false);
    setTestButton(ui.SpeedButton_output_test_flowtest, false, kFlowIdle, kFlowRunning);
}

void TForm1::sButton2Click()
{
    setTestButton(ui.SpeedButton_output_test_Fuel_pump, false, kFuelPumpIdle, kFuelPumpRunning);
    setTestButton(ui.SpeedButton_output_test_flowtest, false, kFlowIdle, kFlowRunning);
    Timer6.setEnabled(false);
    Timer7.setEnabled(false);
    ui.sArcGauge_pump_test_teller->setPosition(0);
    ui.sArcGauge_pump_test_teller->setVisible(false);
    ui.sGroupBox_Pump_test->setVisible(false);
    EnableFunctionKeys(true);
}

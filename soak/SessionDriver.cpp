#include "soak/SessionDriver.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "app/TForm1.h"
#include "platform/Gauges.h"
#include "platform/Widgets.h"

SessionDriver::SessionDriver(Options options) : device_(options.seed), port_(clock_, device_)
{
    FormPlatform p;
    p.clock = &clock_;
    p.port = &port_;
    p.boxes = &boxes_;
    p.execModal = [](QDialog*) { return 1; };
    p.chooseFile = [](bool, const QString&, const QString&) { return QString(); };
    p.openDocument = [](const QString&) {};
    p.programDirectory = options.programDirectory;
    p.args = options.args;
    form_ = std::make_unique<TForm1>(p);
    form_->show();
}

SessionDriver::~SessionDriver()
{
    // The window goes before the port and the clock it uses.
    form_.reset();
}

void SessionDriver::upload() { form_->sBitBtn_UploadClick(); }

void SessionDriver::download() { form_->sBitBtn_DownloadClick(); }

void SessionDriver::startPumpTest(int percent)
{
    TForm1& f = *form_;
    f.sBitBtn_Pump_test_F5Click();
    f.ui.sTrackBar_Test_slider->setValue(percent);
    f.SpeedButton_output_test_Fuel_pumpClick();
}

void SessionDriver::stopPumpTest() { form_->sButton2Click(); }

void SessionDriver::openLogin()
{
    form_->sBitBtn_options_F4Click();
    form_->Button_Change_User_Access_levelClick();
}

void SessionDriver::enterPassword(const QString& text)
{
    form_->ui.MaskEdit_Password->setText(text);
    form_->Button_Change_password_OKClick();
}

void SessionDriver::startPasswordChange() { form_->Button_Change_passwordClick(); }

void SessionDriver::sendLevels(int accessWord)
{
    form_->ShowAccessLevels(UnpackAccessWord(accessWord));
    form_->Button_Send_to_ECUClick();
}

void SessionDriver::closeAccessViews() { form_->Button_Change_password_CancelClick(); }

bool SessionDriver::online() const { return form_->IsOnline(); }

bool SessionDriver::linkScheduled() const { return form_->link().scheduled(); }

bool SessionDriver::downloadRunning() const { return form_->session().transfers().downloadRunning(); }

int SessionDriver::transferStep() const { return int(form_->session().transfers().step()); }

bool SessionDriver::accessViewShown() const { return form_->ui.GroupBox_Settings->isVisibleTo(form_.get()); }

QString SessionDriver::passwordPrompt() const { return form_->ui.Label_custompassword_txt->text(); }

quint16 SessionDriver::settingsWord(int address) const { return quint16(form_->PackSettingsWord(address)); }

quint8 SessionDriver::pendingTag() const { return form_->link().pendingTag(); }

void SessionDriver::awaitAnswer(quint8 tag, int blockLength)
{
    TForm1& f = *form_;
    for (Timer* t : {&f.session().transfers().stepTimer, &f.session().pumpTest().flowTestEndTimer,
                     &f.session().pumpTest().flowTestSecondTimer})
        t->setEnabled(false);
    f.link().awaitAnswer(tag, blockLength);
}

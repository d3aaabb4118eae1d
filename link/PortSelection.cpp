// Which serial port the link uses, kept in com.ini, and the view to choose it.
#include "app/TForm1.h"
#include "link/ComIni.h"
#include "platform/ComPort.h"
#include "platform/Files.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TForm1::LoadPortList()
{
    ui.ComboBox_Manual_select_comport->clear();
    ui.ComboBox_Manual_select_comport->addItems(platform_.serialPorts ? platform_.serialPorts() : QStringList());
    if (ui.ComboBox_Manual_select_comport->count() > 0)
        ui.ComboBox_Manual_select_comport->setCurrentIndex(0);
}

void TForm1::LoadPortSetting()
{
    SelectedPort = QStringLiteral("COM1");
    QFile f(ProgramDirectory + QStringLiteral("com.ini"));
    ComIniRead read;
    if (f.open(QIODevice::ReadOnly))
        read = ParseComIni(f.read(42));
    if (read.nameRead) {
        SelectedPort = read.name;
        ui.Edit_commport->setText(read.name);
        ui.sBitBtn_comport->setText(ui.Edit_commport->text());
    }
    if (!read.ok) {
        // The highest of "-1" to "-9" in the first two parameters wins.
        for (int d = 1; d <= 9; ++d) {
            const QString sw = QStringLiteral("-%1").arg(d);
            if (platform_.args.value(0) == sw || platform_.args.value(1) == sw)
                SelectedPort = QStringLiteral("COM%1").arg(d);
        }
    }
    port_->setPortName(SelectedPort);
    ShowCommErrors();
}

void TForm1::Button_Save_set_communicationportClick()
{
    const QString name = ui.Edit_commport->text();
    if (name.isEmpty()) {
        Box(MsgIcon::Warning,
            QStringLiteral("Please click on the auto search button\r\nor select manually the COM port !!!"));
        return;
    }
    // Complete or not at all: a failed save keeps the earlier file and port.
    bool ok = WriteFileAtomically(ProgramDirectory + QStringLiteral("com.ini"), BuildComIni(name));
    if (ok) {
        SelectedPort = name;
        // A port open under another name is reopened under the new one.
        if (port_->isOpen() && port_->portName() != name) {
            port_->close();
            port_->setPortName(name);
            ok = port_->open();
        } else {
            port_->setPortName(name);
        }
        if (ok)
            ui.sBitBtn_comport->setText(name);
    }
    if (!ok)
        Box(MsgIcon::Error, QStringLiteral("Write Error File: com.ini"));
    ui.GroupBox_set_communicationport->setVisible(false);
    ShowOptionsButtons(true);
}

void TForm1::Button_Cancel_set_communicationportClick()
{
    ui.Edit_commport->setText(ui.sBitBtn_comport->text());
    ui.Panel_searching_com_port->setVisible(false);
    ui.GroupBox_set_communicationport->setVisible(false);
    ShowOptionsButtons(true);
}

void TForm1::Button_Manual_select_Com_portClick() { ui.Panel_manual_select_Com_port->setVisible(true); }

void TForm1::Button2Click()
{
    ui.Edit_commport->setText(ui.ComboBox_Manual_select_comport->currentText());
    ui.Panel_manual_select_Com_port->setVisible(false);
}

void TForm1::Button_Auto_search_Com_portClick()
{
    LoadPortList(); // adapters plugged in since start are candidates too
    PortIndex = 0;
    ui.Panel_searching_com_port->move(3, 24);
    ui.Panel_searching_com_port->setVisible(true);
    LinkAction = 19;
    Timer4.setEnabled(true);
}

void TForm1::Button_open_device_managerClick()
{
#ifdef Q_OS_WIN
    const QString bat = ProgramDirectory + QStringLiteral("Com_view.bat");
    if (!QFileInfo::exists(bat))
        Box(MsgIcon::Warning, QStringLiteral("Can't find:  Com_view.bat"));
    else if (platform_.openDocument)
        platform_.openDocument(bat);
#else
    // There is no device manager here: show what the system knows of its
    // serial ports instead.
    const QString report = platform_.serialPortReport ? platform_.serialPortReport() : QString();
    Box(MsgIcon::Information, report.isEmpty() ? QStringLiteral("No serial ports found") : report);
#endif
    ui.Panel_manual_select_Com_port->setVisible(false);
}

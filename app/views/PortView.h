// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The communication-port view: which serial port the link uses, kept in
// com.ini. The port is typed, picked from the system's ports or found by the
// session's port search; the port button under the function keys names the
// port in use, which the view tells the window.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "link/UserMessages.h"
#include "platform/SerialPorts.h"
#include "platform/UserFiles.h"

class QComboBox;
class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class Session;

// The view's controls, as designed.
struct PortControls {
    QGroupBox* GroupBox_set_communicationport = nullptr;
    QFrame* Panel_set_communicationport = nullptr; // the black strip with the port name
    QLabel* Label_set_communicationport = nullptr;
    QLineEdit* Edit_commport = nullptr;
    QPushButton* Button_Auto_search_Com_port = nullptr;
    QPushButton* Button_Manual_select_Com_port = nullptr;
    QPushButton* Button_open_device_manager = nullptr;
    QPushButton* Button_Save_set_communicationport = nullptr;
    QPushButton* Button_Cancel_set_communicationport = nullptr;
    QFrame* Panel_searching_com_port = nullptr;
    QLabel* Label_searching_com_port = nullptr;
    QLabel* Label_searching_please_wait = nullptr;
    QFrame* Panel_manual_select_Com_port = nullptr;
    QComboBox* ComboBox_Manual_select_comport = nullptr;
    QPushButton* Button2 = nullptr; // Ok of the manual selection
    QPushButton* Button_Cancel_manual_select_Com_port = nullptr;

    // Builds the controls on `form`, the view hidden.
    void setupControls(QWidget* form);
};

// What the view needs of the window and the system around it.
struct PortViewPlatform {
    // The serial ports the system reports (USB adapters first), and what
    // the system knows of each.
    std::function<QStringList()> serialPorts;
    std::function<QList<SerialPortEntry>()> serialPortDetails;
    // Where com.ini is read and written.
    std::function<UserFiles()> userFiles;
    // The command line's parameters, program name excluded: "-1" to "-9"
    // name a port where com.ini does not.
    QStringList args;
    // Runs a dialog of the view modally, scaled and placed as the window's boxes.
    std::function<void(QDialog*)> runDialog;
    // A file shipped with the program, and the desktop opening it (the
    // device manager on Windows).
    std::function<QString(const QString& name)> shippedFile;
    std::function<void(const QString& path)> openDocument;
    // The built-in simulated controller: a chosen port is kept for this
    // session only, never in com.ini.
    bool simulated = false;
};

class PortView : public QObject, public PortControls {
    Q_OBJECT

public:
    // Builds the view on `form`, hidden; `messages` are the window's boxes.
    PortView(Session& session, PortViewPlatform platform, UserMessages messages, QWidget* form);

    // Shows the view, its Cancel focused.
    void open();
    // The port the port button names: the one read at start, saved or found.
    const QString& PortOnButton() const { return portOnButton_; }

    // The manual selection offers the system's ports.
    void LoadPortList();
    // At start: the port of com.ini, else of a "-1" to "-9" switch, else the
    // first USB adapter; the session selects it.
    void LoadPortSetting();
    void Button_Save_set_communicationportClick();
    void Button_Cancel_set_communicationportClick();
    void Button_Manual_select_Com_portClick();
    void Button2Click();
    void Button_Cancel_manual_select_Com_portClick();
    void Button_Auto_search_Com_portClick();
    void Button_open_device_managerClick();
    void PortSearchEnded(const QString& found);

signals:
    // The port button is to name `port`.
    void portNamed(const QString& port);
    // Save or Cancel closed the view.
    void closed();

private:
    void namePort(const QString& port);

    Session& session_;
    PortViewPlatform platform_;
    UserMessages messages_;
    QString portOnButton_;
};

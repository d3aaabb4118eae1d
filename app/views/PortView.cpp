// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/PortView.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>

#include "app/SerialPortsDialog.h"
#include "app/views/ViewKit.h"
#include "link/ComIni.h"
#include "session/Session.h"
#include "widgets/Fonts.h"
#include "widgets/SkinScaling.h"

// Stacks three panels in one group box: the port strip at the top, the manual selection panel
// docked below it, and the search cover over both. Which one shows depends on their visibility and
// on the raise order set at the end.
void PortControls::setupControls(QWidget* form)
{
    GroupBox_set_communicationport = makeView(form, "GroupBox_set_communicationport",
                                              QStringLiteral("Communication port"), 196, 176, 321, 190);
    QGroupBox* port = GroupBox_set_communicationport;

    Panel_set_communicationport = makePanel(port, "Panel_set_communicationport", 3, 24, 315, 32);
    Label_set_communicationport =
        makeLabel(Panel_set_communicationport, "Label_set_communicationport", QStringLiteral("Port:"), 12, 4, 44, 24);
    Label_set_communicationport->setFont(ArialPx(13, true));
    // The edit is read-only, so it changes only through Button2, the search result, the start-up
    // setting or Cancel, never by typing.
    Edit_commport = make<QLineEdit>(Panel_set_communicationport, "Edit_commport", 60, 4, 150, 24);
    Edit_commport->setReadOnly(true);
    // It shows the port chosen; the buttons below choose it. Empty, it
    // says so rather than look like a field to fill in.
    Edit_commport->setFocusPolicy(Qt::NoFocus);
    Edit_commport->setPlaceholderText(QStringLiteral("none chosen"));

    Button_Auto_search_Com_port =
        makeButton(port, "Button_Auto_search_Com_port", QStringLiteral("&Autosearch COM port"), 12, 66, 186, 28);
    Button_Manual_select_Com_port =
        makeButton(port, "Button_Manual_select_Com_port", QStringLiteral("&Manual select COM port"), 12, 102, 186, 28);
    Button_open_device_manager =
        makeButton(port, "Button_open_device_manager", QStringLiteral("Open device manager"), 12, 138, 186, 28);
    Button_Save_set_communicationport =
        makeButton(port, "Button_Save_set_communicationport", QStringLiteral("&Save"), 212, 66, 96, 28);
    Button_Cancel_set_communicationport =
        makeButton(port, "Button_Cancel_set_communicationport", QStringLiteral("&Cancel"), 212, 102, 96, 28);
    MarkDialogKey(Button_Cancel_set_communicationport, "cancel");

    // Covers the buttons while the search runs.
    Panel_searching_com_port = makePanel(port, "Panel_searching_com_port", 3, 24, 315, 162);
    Label_searching_com_port = makeLabel(Panel_searching_com_port, "Label_searching_com_port",
                                         QStringLiteral("Searching Com port"), 0, 50, 315, 26, Qt::AlignCenter);
    Label_searching_please_wait = makeLabel(Panel_searching_com_port, "Label_searching_please_wait",
                                            QStringLiteral("please wait"), 0, 80, 315, 22, Qt::AlignCenter);
    Label_searching_com_port->setFont(ArialPx(16, true));
    Label_searching_please_wait->setFont(ArialPx(13, true));
    Panel_searching_com_port->setVisible(false);

    // Docked at the bottom of the view.
    Panel_manual_select_Com_port = makePanel(port, "Panel_manual_select_Com_port", 2, 29, 317, 159);
    ComboBox_Manual_select_comport =
        make<QComboBox>(Panel_manual_select_Com_port, "ComboBox_Manual_select_comport", 30, 50, 160, 28);
    // A port name can be typed as well as picked.
    ComboBox_Manual_select_comport->setEditable(true);
    ComboBox_Manual_select_comport->setInsertPolicy(QComboBox::NoInsert);
    // These COM1 to COM10 items are only the designed contents; LoadPortList clears them and puts
    // the system's ports in their place.
    for (int i = 1; i <= 10; ++i)
        ComboBox_Manual_select_comport->addItem(QStringLiteral("COM%1").arg(i));
    ComboBox_Manual_select_comport->setCurrentIndex(0);
    Button2 = makeButton(Panel_manual_select_Com_port, "Button2", QStringLiteral("&Ok"), 210, 50, 80, 28);
    Button_Cancel_manual_select_Com_port = makeButton(Panel_manual_select_Com_port,
                                                      "Button_Cancel_manual_select_Com_port", QStringLiteral("&Cancel"),
                                                      210, 86, 80, 28);
    MarkDialogKey(Button_Cancel_manual_select_Com_port, "cancel");
    Panel_manual_select_Com_port->setVisible(false);
    // The port name stays in sight above the manual selection; the search
    // covers both.
    Panel_set_communicationport->raise();
    // The cover is raised last, so it lies above the port strip and the manual panel. Raising the
    // strip first keeps the port name visible above the manual panel.
    Panel_searching_com_port->raise();

    for (QFrame* panel : {Panel_set_communicationport, Panel_manual_select_Com_port})
        panel->setProperty("skin", QStringLiteral("portPanel"));
    Panel_searching_com_port->setProperty("skin", QStringLiteral("searchingPanel"));
    handDownFonts(GroupBox_set_communicationport);
}

// setupControls has to run before the connects, since every button pointer is null until it has
// built the controls.
PortView::PortView(Session& session, PortViewPlatform platform, UserMessages messages, QWidget* form)
    : QObject(form), session_(session), platform_(std::move(platform)), messages_(std::move(messages))
{
    setupControls(form);
    connect(Button_Save_set_communicationport, &QAbstractButton::clicked,
            this, &PortView::Button_Save_set_communicationportClick);
    connect(Button_Cancel_set_communicationport, &QAbstractButton::clicked,
            this, &PortView::Button_Cancel_set_communicationportClick);
    connect(Button_Manual_select_Com_port, &QAbstractButton::clicked,
            this, &PortView::Button_Manual_select_Com_portClick);
    connect(Button2, &QAbstractButton::clicked, this, &PortView::Button2Click);
    connect(Button_Cancel_manual_select_Com_port, &QAbstractButton::clicked, this,
            &PortView::Button_Cancel_manual_select_Com_portClick);
    connect(Button_Auto_search_Com_port, &QAbstractButton::clicked, this, &PortView::Button_Auto_search_Com_portClick);
    connect(Button_open_device_manager, &QAbstractButton::clicked, this, &PortView::Button_open_device_managerClick);
    // The search itself runs in the session; its end is reported through this signal, so a search
    // started here ends in PortSearchEnded.
    connect(&session_, &Session::portSearchEnded, this, &PortView::PortSearchEnded);
}

void PortView::open()
{
    GroupBox_set_communicationport->setVisible(true);
    // isVisible is true only when the button and all its ancestors are shown, so focus moves only
    // when the window itself is showing.
    if (Button_Cancel_set_communicationport->isVisible())
        Button_Cancel_set_communicationport->setFocus();
}

// portOnButton_ and the portNamed signal are always set together, so PortOnButton and the window's
// button cannot disagree. Cancel restores the edit from this value.
void PortView::namePort(const QString& port)
{
    portOnButton_ = port;
    emit portNamed(port);
}

void PortView::LoadPortList()
{
    ComboBox_Manual_select_comport->clear();
    // Without a serialPorts function the list ends up empty, and a later auto search then has no
    // candidates.
    ComboBox_Manual_select_comport->addItems(platform_.serialPorts ? platform_.serialPorts() : QStringList());
    if (ComboBox_Manual_select_comport->count() > 0)
        ComboBox_Manual_select_comport->setCurrentIndex(0);
}

// The order of precedence is: a default from the port details, then com.ini's name if one was
// read, then a switch only if the read was not ok. A name can be read from a file that is still
// not ok, and a switch then replaces it.
void PortView::LoadPortSetting()
{
    // With no setting at all: the first USB adapter (COM1 on Windows).
    QString selected = DefaultPortName(platform_.serialPortDetails ? platform_.serialPortDetails()
                                                                   : QList<SerialPortEntry>());
    const ComIniRead read = ReadComIni(platform_.userFiles());
    if (read.nameRead) {
        selected = read.name;
        Edit_commport->setText(read.name);
    }
    if (!read.ok) {
        // The highest of "-1" to "-9" in the first two parameters wins.
        for (int d = 1; d <= 9; ++d) {
            const QString sw = QStringLiteral("-%1").arg(d);
            if (platform_.args.value(0) == sw || platform_.args.value(1) == sw) {
                selected = QStringLiteral("COM%1").arg(d);
                Edit_commport->setText(selected);
            }
        }
    }
    // The edit stays empty when only the default chose the port, so the placeholder shows. The
    // session and the button still get the default.
    session_.selectPort(selected);
    // The button names the port that will be opened, whatever named it.
    namePort(selected);
    session_.showCommErrors();
}

void PortView::Button_Save_set_communicationportClick()
{
    const QString name = Edit_commport->text();
    // An empty name shows the warning and returns with the view still open, and nothing is
    // written.
    if (name.isEmpty()) {
        messages_.say(MsgIcon::Warning,
                      QStringLiteral("Please click on the auto search button\r\nor select manually the COM port !!!"));
        return;
    }
    // Complete or not at all: a failed save keeps the earlier file and port.
    // The simulated dongle answers on any name: saved, its name would be the
    // port that the next real start opens.
    bool ok = platform_.simulated || WriteComIni(platform_.userFiles(), name);
    // A port open under another name is reopened under the new one.
    if (ok && (ok = session_.selectPort(name)))
        namePort(name);
    if (!ok)
        messages_.say(MsgIcon::Error, QStringLiteral("Write Error File: com.ini"));
    else if (platform_.simulated)
        messages_.say(MsgIcon::Information, QStringLiteral("Simulated controller: the port is kept for this session "
                                                           "only, not in com.ini"));
    // The view closes after every attempted save, whether it succeeded or failed; only an empty
    // name keeps it open.
    GroupBox_set_communicationport->setVisible(false);
    emit closed();
}

void PortView::Button_Cancel_set_communicationportClick()
{
    // The edit is restored to the port on the button, which undoes any manual pick or search
    // result that was shown but not saved. This method also hides the search cover.
    Edit_commport->setText(portOnButton_);
    Panel_searching_com_port->setVisible(false);
    GroupBox_set_communicationport->setVisible(false);
    emit closed();
}

void PortView::Button_Manual_select_Com_portClick() { Panel_manual_select_Com_port->setVisible(true); }

void PortView::Button2Click()
{
    // currentText can be a typed name that is not in the list. It only reaches the edit here; the
    // session and com.ini see it only when Save is pressed.
    Edit_commport->setText(ComboBox_Manual_select_comport->currentText());
    Panel_manual_select_Com_port->setVisible(false);
}

// The manual selection closes with the port as it was.
void PortView::Button_Cancel_manual_select_Com_portClick() { Panel_manual_select_Com_port->setVisible(false); }

void PortView::Button_Auto_search_Com_portClick()
{
    LoadPortList(); // adapters plugged in since start are candidates too
    // The cover is moved back to 3,24, the strip's top-left corner, so it lies over the buttons
    // again before it is shown.
    MoveDesigned(Panel_searching_com_port, {3, 24});
    Panel_searching_com_port->setVisible(true);
    QStringList candidates;
    // Only list items become candidates. With the NoInsert policy, typed text is never added as an
    // item, so a typed name is not searched.
    for (int i = 0; i < ComboBox_Manual_select_comport->count(); ++i)
        candidates << ComboBox_Manual_select_comport->itemText(i);
    session_.startPortSearch(candidates);
}

void PortView::Button_open_device_managerClick()
{
#ifdef Q_OS_WIN
    // On Windows the shipped batch file is handed to the desktop to open. If the file is missing,
    // a warning is shown instead.
    const QString bat = platform_.shippedFile(QStringLiteral("Com_view.bat"));
    if (!QFileInfo::exists(bat))
        messages_.say(MsgIcon::Warning, QStringLiteral("Can't find:  Com_view.bat"));
    else
        platform_.openDocument(bat);
#else
    // No device manager here: the system's own account of its serial ports.
    SerialPortsDialog ports(platform_.serialPortDetails, GroupBox_set_communicationport->window());
    // The dialog is modal and runs to completion before the manual panel is hidden below.
    platform_.runDialog(&ports);
#endif
    // Both the Windows branch and the other branch end by hiding the manual selection.
    Panel_manual_select_Com_port->setVisible(false);
}

void PortView::PortSearchEnded(const QString& found)
{
    // An empty result means no port was found: the edit and the button keep their earlier port. A
    // found port is named on the button at once, but this code does not call selectPort or write
    // com.ini.
    if (!found.isEmpty()) {
        namePort(found);
        Edit_commport->setText(found);
    }
    // The cover is hidden whether or not a port was found.
    Panel_searching_com_port->setVisible(false);
}

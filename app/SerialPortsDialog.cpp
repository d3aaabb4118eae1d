// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SerialPortsDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

SerialPortsDialog::SerialPortsDialog(Source source, QWidget* parent) : QDialog(parent), source_(std::move(source))
{
    setObjectName(QStringLiteral("SerialPortsDialog"));
    setWindowTitle(QStringLiteral("Serial ports"));
    resize(700, 300);

    auto* intro = new QLabel(QStringLiteral("The serial ports of this computer. The CAN dongle is a USB port "
                                            "(ttyUSB… or ttyACM…) while it is plugged in; Refresh after plugging "
                                            "it in or out."),
                             this);
    intro->setObjectName(QStringLiteral("Label_ports_intro"));
    intro->setWordWrap(true);

    Grid_ports = new QTableWidget(0, 6, this);
    Grid_ports->setObjectName(QStringLiteral("Grid_ports"));
    Grid_ports->setHorizontalHeaderLabels({QStringLiteral("Port"), QStringLiteral("Device"),
                                           QStringLiteral("Description"), QStringLiteral("Manufacturer"),
                                           QStringLiteral("Serial number"), QStringLiteral("USB id")});
    Grid_ports->verticalHeader()->setVisible(false);
    Grid_ports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_ports->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_ports->horizontalHeader()->setStretchLastSection(true);

    Label_no_ports = new QLabel(QStringLiteral("No serial ports found"), this);
    Label_no_ports->setObjectName(QStringLiteral("Label_no_ports"));
    Label_no_ports->setAlignment(Qt::AlignCenter);

    auto* access = new QLabel(QStringLiteral("To open a port your user needs access to it "
                                             "(on Debian: membership of the dialout group)."),
                              this);
    access->setObjectName(QStringLiteral("Label_ports_access"));
    access->setWordWrap(true);

    Button_refresh = new QPushButton(QStringLiteral("&Refresh"), this);
    Button_refresh->setObjectName(QStringLiteral("Button_refresh"));
    Button_close = new QPushButton(QStringLiteral("&Close"), this);
    Button_close->setObjectName(QStringLiteral("Button_close"));
    Button_close->setDefault(true);
    connect(Button_refresh, &QPushButton::clicked, this, &SerialPortsDialog::refresh);
    connect(Button_close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_refresh);
    buttons->addWidget(Button_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(Grid_ports, 1);
    layout->addWidget(Label_no_ports);
    layout->addWidget(access);
    layout->addLayout(buttons);

    refresh();
}

void SerialPortsDialog::refresh()
{
    const QList<SerialPortEntry> ports = source_ ? source_() : QList<SerialPortEntry>();
    Grid_ports->setRowCount(int(ports.size()));
    for (int r = 0; r < ports.size(); ++r) {
        const SerialPortEntry& p = ports[r];
        const QString cells[] = {p.name, p.location, p.description, p.manufacturer, p.serialNumber, p.usbId};
        for (int c = 0; c < 6; ++c)
            Grid_ports->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    Grid_ports->resizeColumnsToContents();
    Label_no_ports->setVisible(ports.isEmpty());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What "Open device manager" shows where there is no Windows device manager:
// the serial ports the system knows, with what it knows of each, so the
// technician can tell the dongle's port from the others.
#include <QDialog>
#include <QList>
#include <functional>

#include "platform/SerialPorts.h"

class QLabel;
class QPushButton;
class QTableWidget;

class SerialPortsDialog : public QDialog {
    Q_OBJECT

public:
    using Source = std::function<QList<SerialPortEntry>()>;
    explicit SerialPortsDialog(Source source, QWidget* parent = nullptr);

    QTableWidget* Grid_ports;
    QLabel* Label_no_ports;
    QPushButton* Button_refresh;
    QPushButton* Button_close;

    // Reads the ports again.
    void refresh();

private:
    Source source_;
};

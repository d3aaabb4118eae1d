// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a serial port could not be opened, in the system's words, and what a
// connection failure box adds to its own text for it: the reason on a line of
// its own and, where this user may not use the device, how to get access;
// where another program holds the port, that it is in use, and by whom.
#include <QString>
#include <QStringList>

struct PortOpenFailure {
    QString port;    // as the link names it (ttyUSB0, COM3)
    QString reason;  // the system's text ("Permission denied"); empty when unknown
    int systemError = 0; // errno where known (EACCES, ENOENT …), else 0
    // Who may use the device (its group, "dialout" on Debian) and who runs
    // the program, where known.
    QString deviceGroup;
    QString userName;
    // Another program has the port open; who, where its lock file tells
    // ("qtx-cli, process 4711").
    bool inUse = false;
    QString heldBy;
};

// The lines a box adds below its text, each after "\r\r\n" as the boxes
// separate lines; empty when nothing is known of the failure.
QString PortOpenFailureLines(const PortOpenFailure& failure);

// The folders that serial programs keep their lock files in (LCK..ttyUSB0),
// in the order QSerialPort looks for one.
QStringList SerialLockFolders();
// Who holds the port at `systemLocation` (/dev/ttyUSB0) by a lock file in one
// of `lockFolders`: "<program>, process <pid>" as the file tells it, or
// "process <pid>" for a file that names no program; empty when no lock file
// names a process.
QString PortLockHolder(const QString& systemLocation, const QStringList& lockFolders);

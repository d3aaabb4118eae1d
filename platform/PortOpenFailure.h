#pragma once
// Why a serial port could not be opened, in the system's words, and what a
// connection failure box adds to its own text for it: the reason on a line of
// its own and, where this user may not use the device, how to get access.
#include <QString>

struct PortOpenFailure {
    QString port;    // as the link names it (ttyUSB0, COM3)
    QString reason;  // the system's text ("Permission denied"); empty when unknown
    int systemError = 0; // errno where known (EACCES, ENOENT …), else 0
    // Who may use the device (its group, "dialout" on Debian) and who runs
    // the program, where known.
    QString deviceGroup;
    QString userName;
};

// The lines a box adds below its text, each after "\r\r\n" as the boxes
// separate lines; empty when nothing is known of the failure.
QString PortOpenFailureLines(const PortOpenFailure& failure);

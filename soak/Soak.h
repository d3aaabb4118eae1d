#pragma once
// One soak session: the controller session against the simulated controller in virtual
// time, a technician's day (start-up, upload, download, pump test, password
// and level change) under random line faults from a seed, with the link's
// invariants checked throughout.
#include <QString>
#include <QStringList>

struct SoakResult {
    QStringList failures; // empty: passed
    QString log;          // the wire and the session's steps, passwords masked
};

SoakResult RunSoakSession(quint32 seed);

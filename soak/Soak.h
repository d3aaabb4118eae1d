// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One soak session, all in virtual time against the simulated dongle and
// controller under random line faults from a seed: a technician's day in
// the controller session (start-up, upload, download, pump test, password
// and level change), then qtx-cli's commands on a session of their own;
// each ends on a calm line, where everything must succeed. The link's
// invariants are checked throughout, and every settings image reported as
// read or written against what the controller holds.
#include <QList>
#include <QString>
#include <QStringList>

#include "sim/Device.h"
#include "soak/SoakSupport.h"

struct SoakOptions {
    QList<sim::Fault> faults = SoakFaults();
    bool cli = true; // qtx-cli's commands too
};

struct SoakResult {
    QStringList failures; // empty: passed
    QString log;          // the wire and the session's steps, passwords masked
};

SoakResult RunSoakSession(quint32 seed, const SoakOptions& options = {});

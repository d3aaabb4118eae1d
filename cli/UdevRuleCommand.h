// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// qtx-cli udev-rule: the rule for the adapter behind the chosen port, for
// /etc/udev/rules.d/70-qtx-dongle.rules.
#include <QString>

#include "cli/ExitCodes.h"
#include "cli/PortChoice.h"

struct UdevRuleAnswer {
    ExitCode code = ExitCode::Success;
    QString out; // the rule
    QString err; // for standard error: how the port was chosen, or why there is no rule
};

// `sysfsRoot` is /sys but for tests, which give a tree of their own.
UdevRuleAnswer UdevRuleCommand(const PortChoice& port, const QString& sysfsRoot);

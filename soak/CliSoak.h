// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// qtx-cli's commands in the soak: read, write, watch and lock through the
// command runner on the controller session, in virtual time against the
// simulated controller, first under the seed's line faults, then on a calm
// line, where each must succeed.
#include <QStringList>

#include "soak/Soak.h"

// The failures of the seed's commands; empty when all held.
QStringList RunCliSoak(quint32 seed, const SoakOptions& options, SoakLog& log);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What qtx-sim --help says besides its options, which its manual page says
// too: what it serves, how it ends, examples.
#include <QString>

QString SimDescription();

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

class TForm1;

// Walks through every window and view of a running program and saves a
// picture of each into `folder` (main_online.png, options.png, …). Used by
// scripts/screenshots; returns the files written.
QStringList SaveScreenshots(TForm1& form, const QString& folder);

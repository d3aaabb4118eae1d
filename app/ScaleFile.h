// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// sc.ini: one 4-byte record, the display scale in pixels per inch as an
// unsigned 16-bit little-endian number followed by two reserved bytes.
#include <QString>

class UserFiles;

inline const QString kScaleFileName = QStringLiteral("sc.ini");

// 96 when the file is missing, short, unreadable or out of 96..250.
int ReadScaleFile(const QString& path);
bool WriteScaleFile(const QString& path, int ppi);
// sc.ini among the user's files: beside the program, or in the user's
// configuration folder where the program's folder cannot be written.
int ReadScaleSetting(const UserFiles& files);
bool WriteScaleSetting(const UserFiles& files, int ppi);

// The dashboard captions' font correction for a saved scale `ppi` on a
// monitor of `monitorPpi`: 96/ppi in per cent, corrected for the monitor.
int DashboardFontPercent(int ppi, int monitorPpi);

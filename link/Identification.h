// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tests on identification strings: positions 1-3 product code (a dongle's
// model code), 4-6 version code, 7-9 revision. Later characters are ignored.
// Characters compare by their unsigned byte value. Pure functions.
#include <QByteArray>

#include <array>

// First word addresses of settings pages 1 to 4, the end of the settings
// image and the filler count of a map file, for a QTX controller.
constexpr std::array<int, 6> kQtxPageStart = {0, 16, 22, 27, 32, 66};

// Positions 1-3 are "Q01" or "Q02".
bool CheckDongleId(const QByteArray& id);

// Positions 1-3 are "QTX".
bool IsQtxProduct(const QByteArray& id);

// Not a QTX product, or position 6 is later than the software's highest
// accepted letter (the third character of versionCode).
bool IsUnsupportedVersion(const QByteArray& id, const QByteArray& versionCode);

// Positions 1-3 compare greater than productCode, or position 4 is greater
// than versionCode's first character, or position 5 greater than its second.
// The three tests count each on their own.
bool IsNewerThanSoftware(const QByteArray& shown, const QByteArray& productCode, const QByteArray& versionCode);

// What qtx-sim names its dongle while it replays a recording: model Q02, so
// the connection goes on as with any dongle, and a text in place of the
// firmware's that no real dongle sends.
inline constexpr char kReplayDongleId[] = "Q02REPLAY";
// The dongle is qtx-sim replaying a recording: the live values are not a
// controller's.
bool IsReplayDongle(const QByteArray& id);

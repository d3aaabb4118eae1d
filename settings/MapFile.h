// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Map files (*.Qtx): 105 little-endian 16-bit records, 210 bytes. Records 0-5
// hold 12 identification characters (two per record, the first in the high
// byte), records 6-37 the 32 settings words, records 38-104 are 0.
#include <QByteArray>
#include <QString>

#include <array>

constexpr int kMapFileRecords = 105;
constexpr int kMapFileSize = 2 * kMapFileRecords;
constexpr int kMapFileHeaderChars = 12;

// The whole file. Only the first 12 characters of the identification are
// kept, shorter ones are padded with 0; words are stored modulo 65536.
QByteArray BuildMapFile(const QByteArray& identification, const std::array<int, 32>& words);

// The header's 12 characters, cut at the first 0. ok = false (and an empty
// result) when the file is shorter than the header.
QByteArray MapFileIdentification(const QByteArray& fileBytes, bool* ok);

// Settings page 1..4 as its byte sequence (per word high byte, then low byte).
// ok = false (and an empty result) when the file ends before the page's last
// record or the page does not exist.
QByteArray MapFilePage(const QByteArray& fileBytes, int page, bool* ok);

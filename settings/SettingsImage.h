// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings as a record of 40 values, their 32-word image in four pages,
// and the flags byte of a CAN signal. Pure functions.
#include <QByteArray>

#include <array>
#include <utility>
#include <vector>

// One copy of every setting, in the order of the page bytes. Lists hold their
// index (-1 without selection), a CAN signal's four lists its flags byte.
using SettingsRecord = std::array<int, 40>;

constexpr int kSlotLoadInput = 0;
constexpr int kSlotMinPumpCurrentAtLoadInput = 1;
constexpr int kSlotMaxPumpCurrentAtLoadInput = 2;
constexpr int kSlotPumpCurrentDecrease = 3;
constexpr int kSlotPumpMin = 4;
constexpr int kSlotPumpMax = 5;
constexpr int kSlotPumpActivateInput = 6;
constexpr int kSlotPrimePuls = 7;
constexpr int kSlotPrimePulsLength = 8;
constexpr int kSlotPrimePulsCurrent = 9;
constexpr int kSlotLoadInputLostReaction = 10;
constexpr int kSlotCanPreset = 11;
constexpr int kSlotReserved = 12;
// First slot of each CAN signal; add a kCan* offset.
constexpr int kSlotRpmCan = 13;
constexpr int kSlotInjCan = 22;
constexpr int kSlotPumpCan = 31;
constexpr int kCanSignalSlots = 9;

constexpr int kCanId = 0;
constexpr int kCanFlags = 1;
constexpr int kCanStartbit = 2;
constexpr int kCanLength = 3;
constexpr int kCanFactor = 4;
constexpr int kCanModeStartbit = 5;
constexpr int kCanModeLength = 6;
constexpr int kCanModeNum = 7;
constexpr int kCanFree = 8;

constexpr int kSettingsWords = 32;
constexpr int kSettingsPages = 4;

// The four list choices of a CAN signal: list indices 0 or 1, -1 = no selection.
struct CanFlags {
    int type = 0;       // "Unsigned", "Signed"        -> bit 1
    int byteorder = 0;  // "Motorola", "Intel"         -> bit 0
    int mode = 0;       // "Signal", "M="              -> bit 2
    int modeFormat = 0; // "Motorola", "Intel"         -> bit 3
};

// 0..15; a list counts only when item 1 is selected.
int PackCanFlags(const CanFlags& flags);
// Successive subtraction from 8 down to 1: for 0..15 the bit table, 16 or
// more selects item 1 in all four lists.
CanFlags UnpackCanFlags(int value);

// Word 0..31 of the image: high byte setting x 256 + low byte setting, or a
// whole CAN identifier. No range check, so an unselected list (-1) can make the
// word negative. Words 6..15 and numbers outside 0..31 give 0.
int PackSettingsWord(const SettingsRecord& record, int word);

// Words of settings page 1..4 (16, 6, 5, 5) and the first word of each
// (0, 16, 22, 27); 0 for other pages.
int PageWordCount(int page);
int PageFirstWord(int page);
// Words of page 1..4 that a download writes (6, 6, 5, 5): the reserved
// words 6..15 of page 1 are never written.
int PageWordsWritten(int page);
// Bytes a page must have for every listed position (11, 12, 10, 10).
int PageBytesUsed(int page);

// The (slot, value) assignments that a page's byte sequence (high byte, low
// byte per word) makes, in the order the controls are written. Bytes are
// unsigned; a flags slot gets the raw byte; an identifier needs both its
// bytes. Positions beyond the end of `bytes` are not assigned.
std::vector<std::pair<int, int>> ParseSettingsPage(int page, const QByteArray& bytes);

// The 32 words as they travel and are stored: each 0..65535 once it has been
// through a map file or the controller; PackSettingsWord may give a negative
// word, which stands for its value modulo 65536.
using SettingsWords = std::array<int, kSettingsWords>;

// All 32 words of the record, by PackSettingsWord.
SettingsWords PackSettingsWords(const SettingsRecord& record);

// Every setting as the words hold it, by ParseSettingsPage: bytes unsigned,
// a flags slot the raw byte, no clamping into the controls' ranges.
SettingsRecord RecordFromWords(const SettingsWords& words);

// Puts page 1..4's byte sequence (per word high byte, then low byte, as a
// block read returns it) into its words. False, and nothing changed, when the
// page does not exist or the bytes are fewer than its words.
bool PutPageWords(SettingsWords& words, int page, const QByteArray& pageBytes);

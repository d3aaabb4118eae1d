// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole numbers as a technician writes them, in the preset file and in the
// CAN identifier edits alike.
#include <optional>

class QString;

// Leading spaces, a sign, and "$" or "0x" for hexadecimal. Anything else, an
// empty text included, is none.
std::optional<int> ParseWholeNumber(const QString& text);

// Hexadecimal in the preset file's form, which ParseWholeNumber reads back:
// "$280", "-$3".
QString HexNumber(int value);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Language.ini: the help language, a little-endian 32-bit code at the start
// of the file (3: Dutch, anything else: English).
#include <QString>
#include <optional>

// The code; none when the file is missing, unreadable, not a regular file or
// shorter than 4 bytes.
std::optional<qint32> ReadLanguageCode(const QString& path);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Readable QStrings in the tests' failure messages.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

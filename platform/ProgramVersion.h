// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The version all three programs name: qtx-tool's splash window and
// --version, qtx-cli --version and qtx-sim --version.
#include <QString>

inline const QString kVersionLabel = QStringLiteral("A1.05");

// What --version prints: the program, its version and its licence.
inline QString VersionText(const QString& program)
{
    return program + QLatin1Char(' ') + kVersionLabel
           + QStringLiteral("\nLicense GPL-3.0-or-later: GNU GPL version 3 or later "
                            "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                            "This is free software: you are free to change and redistribute it.\n"
                            "There is NO WARRANTY, to the extent permitted by law.\n");
}

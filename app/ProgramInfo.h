// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program says of itself: in its title, --version and desktop menus.
#include <QIcon>
#include <QString>

#include "platform/ProgramVersion.h"

inline const QString kProgramName = QStringLiteral("qtx-tool");
// The id of the desktop entry, the icon and the AppStream data.
inline const QString kDesktopId = QStringLiteral(QTX_DESKTOP_ID);

// The scalable icon, built into the program as a resource.
QIcon ProgramIcon();

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramInfo.h"

QIcon ProgramIcon()
{
    return QIcon(QStringLiteral(":/") + kDesktopId + QStringLiteral(".svg"));
}

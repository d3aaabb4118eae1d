#include "app/ProgramInfo.h"

QIcon ProgramIcon()
{
    return QIcon(QStringLiteral(":/") + kDesktopId + QStringLiteral(".svg"));
}

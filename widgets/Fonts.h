// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window designs use Arial and Tahoma. Away from Windows we draw them with
// the metric-compatible Liberation Sans, so text fits the designed positions.
#include <QFont>
#include <QString>

inline QString ArialFamily()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Arial");
#else
    return QStringLiteral("Liberation Sans");
#endif
}

inline QString TahomaFamily()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Tahoma");
#else
    return QStringLiteral("Liberation Sans");
#endif
}

// Arial at a size in pixels, as the window designs give their text.
inline QFont ArialPx(int pixels, bool bold = false)
{
    QFont f(ArialFamily());
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

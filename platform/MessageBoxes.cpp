// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessageBoxes.h"

int RecordingMessageBoxes::show(MsgIcon icon, const QString& text, int buttons, QPoint topLeft)
{
    shown_.append({icon, text, buttons, topLeft, captions_});
    if (onShow)
        onShow(Box(shown_.last())); // a copy: more boxes may come while it runs
    if (!script_.isEmpty())
        return script_.takeFirst();
    return DefaultButton(buttons);
}

QStringList RecordingMessageBoxes::texts() const
{
    QStringList out;
    for (const Box& b : shown_)
        out << b.text;
    return out;
}

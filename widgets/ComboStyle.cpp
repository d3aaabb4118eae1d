// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ComboStyle.h"

#include <QComboBox>
#include <QStyle>
#include <QVariant>

void SetDropDownButtonVisible(QComboBox* combo, bool visible)
{
    // The skin draws no button for a list marked so; a changed mark needs
    // the style applied again.
    combo->setProperty("dropDownHidden", !visible);
    combo->style()->unpolish(combo);
    combo->style()->polish(combo);
    combo->update();
}

bool DropDownButtonVisible(const QComboBox* combo) { return !combo->property("dropDownHidden").toBool(); }

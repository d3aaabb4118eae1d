/*
 * Hides or shows a combo box's drop-down button through its style sheet, and keeps the choice in a
 * property that DropDownButtonVisible reads back.
 */
#include "platform/ComboStyle.h"

#include <QComboBox>
#include <QVariant>

void SetDropDownButtonVisible(QComboBox* combo, bool visible)
{
    combo->setProperty("dropDownHidden", !visible);
    combo->setStyleSheet(visible ? QString() : QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }"));
}

bool DropDownButtonVisible(const QComboBox* combo) { return !combo->property("dropDownHidden").toBool(); }

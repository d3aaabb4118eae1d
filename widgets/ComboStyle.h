// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
class QComboBox;

// Shows or hides a list's drop-down button (the narrow "M=" layout hides it).
void SetDropDownButtonVisible(QComboBox* combo, bool visible);
bool DropDownButtonVisible(const QComboBox* combo);

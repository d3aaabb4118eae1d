// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's message boxes: real, modal QMessageBoxes.
#include "platform/MessageBoxes.h"

class QWidget;

class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    int show(MsgIcon icon, const QString& text, int buttons, QPoint topLeft) override;

private:
    QWidget* parent_;
};

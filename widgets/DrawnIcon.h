// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An icon drawn by code, at the size it is shown and only once it is shown:
// a window full of buttons does not paint every icon at every scale up front.
// The drawing is given in the designed size's coordinates and scaled; the
// disabled look is the same drawing, faded.
#include <QIcon>
#include <QSize>
#include <functional>

class QPainter;

QIcon DrawnIcon(QSize designed, std::function<void(QPainter&)> draw);

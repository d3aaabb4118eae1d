#pragma once
// Draws a window at another pixels-per-inch: positions, sizes and fonts of the
// window and everything in it scale by ppi / 96 from their designed values,
// so changing back and forth never accumulates rounding.
class QWidget;

void ScaleWindow(QWidget* window, int ppi);

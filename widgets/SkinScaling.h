// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws a window at another pixels-per-inch: positions, sizes, fonts, icon
// sizes and table sections of the window and everything in it scale once,
// by ppi / 96, from their designed values, so changing back and forth never
// accumulates rounding and a return to 96 is exact. So do the lengths of the
// style sheets, and the skin's style measures its indicators, arrows and
// handles at the window's scale (WindowPpi).
//
// Designed values are taken from each widget the first time the window is
// scaled (all of them before anything changes, so a child never takes its
// parent's scaled font for its own). A geometry that code changes later in
// the pixels of the current scale is taken over as designed at the next
// scaling; code that places in designed pixels uses PlaceDesigned.
// The inner parts of compound controls (the edit of a spin box or combo box,
// the viewport of a scroll area) and widgets under a layout are laid out by
// their owner and only take the scaled font.
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

void ScaleWindow(QWidget* window, int ppi);
// The pixels per inch the window of `w` is drawn at now (96 until scaled).
int WindowPpi(const QWidget* w);
// A designed length in pixels at the scale of `w`'s window.
int ScaledLength(const QWidget* w, int designed);
// The designed geometry of `w` (its geometry at 96 PPI).
QRect DesignedGeometry(const QWidget* w);
// Places `w` at a designed geometry, drawn at its window's current scale.
void PlaceDesigned(QWidget* w, const QRect& designed);
// Moves `w` to a designed position, keeping its designed size.
void MoveDesigned(QWidget* w, QPoint designedTopLeft);

// A style sheet with every length in pixels drawn at `ppi`.
QString ScaledStyleSheet(const QString& sheet, int ppi);

// The largest scale from 96 to `highest` at which a window of `designed`
// size, with `decoration` added by the window manager, fits into `available`.
// 96 when not even that fits.
int LargestFittingPpi(QSize designed, QSize decoration, QSize available, int highest = 250);

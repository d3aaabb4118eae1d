// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one look: a dark technician's skin with orange accents for
// every window and dialog (the main window and its views, the separate
// windows, message boxes, file dialogs). Applied once at start, before any
// window is created.
class QApplication;
class QString;

void ApplySkin(QApplication& app);
// The style sheet ApplySkin installs.
const QString& SkinStyleSheet();

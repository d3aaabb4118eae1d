// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opens a document or a folder with the program the desktop has for it (the
// help guides, the log's folder), and says why when that cannot be done: no
// opener installed, or no program for that kind of file.
#include <QString>
#include <functional>

class QObject;

using OpenFailed = std::function<void(const QString& reason)>;

// `failed` is called once, with the reason, when the desktop cannot open
// `path`; never after `context` is gone. The opener may end long after the
// call (it can wait for the viewer), so the failure may come later.
void OpenWithDesktop(const QString& path, QObject* context, const OpenFailed& failed);

// The reason for xdg-open's exit code.
QString XdgOpenFailure(int exitCode);

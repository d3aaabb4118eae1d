// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Standard output as a command's answer: every write is checked and flushed
// at once, so that output lost to a full disk or a closed pipe is known
// before the program ends. One per program, owned by its entry point.
#include <QString>

class StandardOutput {
public:
    // Makes a write to a pipe whose reader has gone fail with an error
    // instead of ending the program (SIGPIPE), so that it can be said.
    StandardOutput();

    // Writes `text` (UTF-8) and flushes. False once anything could not be
    // written; after that nothing more is tried, as later text would only
    // come out with a gap before it.
    bool write(const QString& text);
    // The system's reason for the first lost write; empty while none was lost.
    const QString& error() const { return error_; }

private:
    QString error_;
};

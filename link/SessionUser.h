// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user as the controller session talks to them: the window's message
// boxes, the command line's standard error. Every message and question of
// the session goes through here, in the program's own words.
#include <QString>

#include "platform/MessageBoxes.h"

// A box that asks rather than tells: the command line answers these itself
// (Cancel, or Ignore when forced).
enum class Question { None, NewerController, FileMismatch };

class SessionUser {
public:
    virtual ~SessionUser() = default;
    // Returns the button chosen (a MsgButton).
    virtual int say(MsgIcon icon, const QString& text, int buttons = MsgOk, Question question = Question::None) = 0;
};

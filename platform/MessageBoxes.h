// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every message box of the program goes through this service: modal, with its
// top-left corner at the given screen position (the window's boxes are in
// widgets/QtMessageBoxes).
#include <QList>
#include <QMap>
#include <functional>
#include <QPoint>
#include <QString>

enum class MsgIcon { Information, Warning, Error, Question };

enum MsgButton : int {
    MsgOk = 0x1,
    MsgCancel = 0x2,
    MsgYes = 0x4,
    MsgNo = 0x8,
    MsgIgnore = 0x10,
};

// Or'ed into a box's buttons: the button that Enter presses, where it is
// not the first of them (a question whose safe answer is not the first).
constexpr int MsgDefault(MsgButton button) { return button << 8; }

// The button a box answers with when nobody chooses (Enter): the one marked
// with MsgDefault, else OK, Yes, No, Cancel, Ignore, whichever it has first.
inline int DefaultButton(int buttons)
{
    constexpr MsgButton kOrder[] = {MsgOk, MsgYes, MsgNo, MsgCancel, MsgIgnore};
    for (MsgButton b : kOrder) {
        if (buttons & MsgDefault(b))
            return b;
    }
    for (MsgButton b : kOrder) {
        if (buttons & b)
            return b;
    }
    return MsgOk;
}

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box and returns the button pressed (one MsgButton value).
    virtual int show(MsgIcon icon, const QString& text, int buttons, QPoint topLeft) = 0;
    // The same with buttons captioned by what they do (MsgButton -> caption),
    // where Yes and No would leave the user to guess.
    int showNamed(MsgIcon icon, const QString& text, int buttons, QPoint topLeft, QMap<int, QString> captions)
    {
        captions_ = std::move(captions);
        const int answer = show(icon, text, buttons, topLeft);
        captions_.clear();
        return answer;
    }

protected:
    // The captions of the box being shown; empty: the buttons' own.
    QMap<int, QString> captions_;
};

// Test stand-in: records every box and answers from a script (when the
// script is empty, the default button, else the first button of the box).
class RecordingMessageBoxes : public MessageBoxes {
public:
    struct Box {
        MsgIcon icon;
        QString text;
        int buttons;
        QPoint topLeft;
        QMap<int, QString> captions;
    };
    int show(MsgIcon icon, const QString& text, int buttons, QPoint topLeft) override;
    void answer(int button) { script_.append(button); }
    const QList<Box>& shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); }
    // Runs as each box shows, before it answers (a test that keeps a box
    // open, or looks at what runs under it).
    std::function<void(const Box&)> onShow;

private:
    QList<Box> shown_;
    QList<int> script_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every view of the main window builds its controls with: each control
// is created, named after its member and placed in designed (96 PPI)
// coordinates; the window's scaling takes it from there.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

class QFrame;

// The same for a member: creates the control, names it after the member
// (NAMED) and places it.
template <class W>
W* place(W*& member, const QString& name, QWidget* parent, int x, int y, int w, int h)
{
    member = new W(parent);
    member->setObjectName(name);
    member->setGeometry(x, y, w, h);
    return member;
}
#define NAMED(member) member, QStringLiteral(#member)

QLabel* label(QLabel*& member, const QString& name, QWidget* parent, const QString& text, int x, int y, int w, int h,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
QPushButton* button(QPushButton*& member, const QString& name, QWidget* parent, const QString& caption, int x, int y,
                    int w, int h);
// An upload ("System to PC") or download ("PC to System") button with its picture.
QPushButton* transferButton(QPushButton*& member, const QString& name, QWidget* parent, bool systemToPc, int x, int y);

template <class W>
W* make(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h);
// A view the user opens over the window: a titled group, hidden.
QGroupBox* makeView(QWidget* parent, const char* name, const QString& title, int x, int y, int w, int h);
// A flat panel; the skin gives it its colours by its "skin" property.
QFrame* makePanel(QWidget* parent, const char* name, int x, int y, int w, int h);

// Under a style sheet Qt stops handing a parent's font down to its children;
// gives each control of `view` its parent's font unless it has one of its own.
void handDownFonts(QWidget* view);

// Esc closes `window` (a window of its own: compare, mode information).
void CloseOnEscape(QWidget* window);

// Marks `button` as the one Esc ("cancel") or Enter ("default") presses.
void MarkDialogKey(QPushButton* button, const char* role);
// Gives `form` its dialog keys: Esc presses the visible, enabled button
// marked cancel; Enter the focused button, else the one marked default. A
// button hidden behind another view only answers when no uncovered one does.
void InstallDialogKeys(QWidget* form);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small stand-ins for the skinned edit, list and gauge controls.
#include <QLineEdit>
#include <QString>
#include <QWidget>

class QComboBox;

// A whole-number edit with a range, for the CAN identifiers. Text is free to
// type, in decimal or in hexadecimal ("$280", "0x280") as the preset file
// writes identifiers; reading it follows fixed rules so a half-typed value
// never breaks a transfer. The tooltip shows the value in hexadecimal.
class IntEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit IntEdit(QWidget* parent = nullptr);

    int minimum() const { return min_; }
    int maximum() const { return max_; }
    // A maximum below the minimum is raised to it. The text is left as it is.
    void setRange(int min, int max);
    // Empty text reads 0, text that is not a whole number (ParseWholeNumber,
    // spaces around it allowed) reads the minimum, any other text the number
    // it shows (which may lie outside the range while the user is still typing).
    int value() const;
    // Clamped into the range and shown in decimal.
    void setValue(int v);

private:
    // Leaving the edit brings a typed number back into the range.
    void normalise();
    void showValueInToolTip();

    int min_ = 0;
    int max_ = 99;
};

// The selected item of a list, or -1. Typed text that is not exactly the
// current item's text leaves an editable list without a selection.
int SelectedIndex(const QComboBox* combo);

// A horizontal progress bar that writes its whole percentage on itself.
class ProgressGauge : public QWidget {
    Q_OBJECT

public:
    explicit ProgressGauge(QWidget* parent = nullptr);

    int maximum() const { return max_; }
    // A negative maximum is taken as 0; the position is clamped into the new range.
    void setMaximum(int max);
    int position() const { return pos_; }
    // Clamped into 0..maximum.
    void setPosition(int pos);
    void addProgress(int amount) { setPosition(pos_ + amount); }
    // The whole percentage of position to maximum followed by "%" ("0%" when
    // the maximum is 0).
    QString text() const;

    QSize sizeHint() const override { return {200, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int max_ = 100;
    int pos_ = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Widgets.h"

#include <QComboBox>
#include <QPainter>

#include "widgets/GradientPanel.h"
#include "platform/WholeNumber.h"

IntEdit::IntEdit(QWidget* parent) : QLineEdit(parent)
{
    // Normalising happens only when editing finishes, so typing is never rewritten mid-entry. The
    // tooltip follows every change.
    connect(this, &QLineEdit::editingFinished, this, &IntEdit::normalise);
    connect(this, &QLineEdit::textChanged, this, &IntEdit::showValueInToolTip);
    showValueInToolTip();
}

void IntEdit::setRange(int min, int max)
{
    min_ = min;
    max_ = qMax(min, max);
    showValueInToolTip(); // text that is no number reads as the new minimum
}

int IntEdit::value() const
{
    // Empty text reads 0 whatever the range. Text ParseWholeNumber rejects reads as min_, and a
    // parsed value comes back unclamped.
    const QString t = text().trimmed();
    if (t.isEmpty())
        return 0;
    return ParseWholeNumber(t).value_or(min_);
}

void IntEdit::setValue(int v)
{
    setText(QString::number(qBound(min_, v, max_)));
}

void IntEdit::normalise()
{
    // Empty stays empty: it reads 0 and is stored so.
    if (text().trimmed().isEmpty())
        return;
    const int v = value();
    // The text is rewritten only when it differs from the clamped value in decimal. With range
    // 0..255, a typed 300 becomes 255, and any other accepted form is rewritten as a decimal
    // number.
    if (text() != QString::number(qBound(min_, v, max_)))
        setValue(v);
}

void IntEdit::showValueInToolTip()
{
    // What a transfer would send, as the preset file writes identifiers.
    setToolTip(HexNumber(value()));
}

int SelectedIndex(const QComboBox* combo)
{
    // Returns -1 when nothing is selected, or when an editable combo's text has been typed away
    // from its current item.
    const int i = combo->currentIndex();
    if (i < 0)
        return -1;
    if (combo->isEditable() && combo->currentText() != combo->itemText(i))
        return -1;
    return i;
}

ProgressGauge::ProgressGauge(QWidget* parent) : QWidget(parent) {}

void ProgressGauge::setMaximum(int max)
{
    // A negative maximum becomes 0. The position is clamped again to the new range, with a repaint
    // only if it changes.
    max_ = qMax(0, max);
    setPosition(pos_);
}

void ProgressGauge::setPosition(int pos)
{
    const int clamped = qBound(0, pos, max_);
    if (clamped == pos_)
        return;
    pos_ = clamped;
    update();
}

QString ProgressGauge::text() const
{
    // The product is taken in 64 bits so pos_ * 100 cannot overflow. The result truncates: 3 of 8
    // gives 37%.
    const int percent = max_ > 0 ? int(qint64(pos_) * 100 / max_) : 0;
    return QString::number(percent) + QLatin1Char('%');
}

void ProgressGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, winColor(2697513)); // #292929
    if (max_ > 0 && pos_ > 0) {
        QRect done = r.adjusted(1, 1, 0, 0);
        // The filled width is proportional to pos_ / max_ within the frame's inner width, also
        // computed in 64 bits.
        done.setWidth(int(qint64(done.width()) * pos_ / max_));
        QLinearGradient g(done.topLeft(), done.bottomLeft());
        g.setColorAt(0, winColor(4227327)); // #FF8040
        g.setColorAt(1, winColor(33023));   // #FF8000
        p.fillRect(done, g);
    }
    p.setPen(winColor(8421504)); // #808080
    p.drawRect(r);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text());
}

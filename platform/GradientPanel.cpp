#include "platform/GradientPanel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QColor winColor(int value)
{
    if (value == GradientPanel::kNone)
        return QColor(0, 0, 0, 0);
    // 0x00BBGGRR: red in the low byte.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent) {}

void GradientPanel::setFill(int color, int colorTo, int colorMirror, int colorMirrorTo, int borderColor)
{
    // The dashboard sets its schemes on every poll: repaint only on a change.
    if (color == color_ && colorTo == colorTo_ && colorMirror == colorMirror_ && colorMirrorTo == colorMirrorTo_ &&
        borderColor == borderColor_)
        return;
    color_ = color;
    colorTo_ = colorTo;
    colorMirror_ = colorMirror;
    colorMirrorTo_ = colorMirrorTo;
    borderColor_ = borderColor;
    update();
}

void GradientPanel::setFillColors(int color, int colorTo, int colorMirror, int colorMirrorTo)
{
    setFill(color, colorTo, colorMirror, colorMirrorTo, borderColor_);
}

void GradientPanel::setCaptionText(const QString& t)
{
    if (t == captionText_)
        return;
    captionText_ = t;
    update();
}

void GradientPanel::setCaptionColors(int start, int end)
{
    if (start == captionColorStart_ && end == captionColorEnd_)
        return;
    captionColorStart_ = start;
    captionColorEnd_ = end;
    update();
}

void GradientPanel::setCaptionFont(const QFont& f)
{
    captionFont_ = f;
    captionFontSet_ = true;
    update();
}

void GradientPanel::setCaptionAlignment(Qt::Alignment a)
{
    captionAlignment_ = a;
    update();
}

void GradientPanel::setRounding(int radius)
{
    rounding_ = qMax(0, radius);
    update();
}

namespace {
// One band of the fill: a vertical gradient, a plain colour when the end
// colour is "none", nothing when the start colour is "none".
void fillBand(QPainter& p, const QRectF& band, int from, int to)
{
    if (from == GradientPanel::kNone || band.height() <= 0)
        return;
    if (to == GradientPanel::kNone) {
        p.fillRect(band, winColor(from));
        return;
    }
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, winColor(from));
    g.setColorAt(1, winColor(to));
    p.fillRect(band, g);
}
} // namespace

void GradientPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fill covers whole pixels; the border runs along their centres.
    const QRectF r = QRectF(rect());
    QPainterPath area;
    area.addRoundedRect(r, rounding_, rounding_);

    p.save();
    p.setClipPath(area);
    if (colorMirror_ == kNone && colorMirrorTo_ == kNone) {
        // Without mirror colours the upper gradient covers the whole panel.
        fillBand(p, r, color_, colorTo_);
    } else {
        // A whole-pixel split, so the two bands meet without a seam.
        const qreal mid = r.top() + std::floor(r.height() / 2);
        fillBand(p, QRectF(r.left(), r.top(), r.width(), mid - r.top()), color_, colorTo_);
        fillBand(p, QRectF(r.left(), mid, r.width(), r.bottom() - mid), colorMirror_, colorMirrorTo_);
    }
    p.restore();

    if (borderColor_ != kNone) {
        QPainterPath outline;
        const qreal radius = qMax(0.0, rounding_ - 0.5);
        outline.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.setPen(QPen(winColor(borderColor_), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
    }

    if (captionText_.isEmpty())
        return;
    const QFont f = captionFont();
    p.setFont(f);
    const QRectF textArea = r.adjusted(3, 2, -3, -2);
    const QRectF box = p.fontMetrics().boundingRect(textArea.toRect(), int(captionAlignment_), captionText_);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, winColor(captionColorStart_));
    g.setColorAt(1, winColor(captionColorEnd_));
    if (!isEnabled())
        p.setOpacity(0.45);
    p.setPen(QPen(QBrush(g), 1));
    p.drawText(textArea, int(captionAlignment_), captionText_);
}

void GradientPanel::mousePressEvent(QMouseEvent* event)
{
    // Take the press so that the release comes back here.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void GradientPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        emit clicked();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Gauges.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStyleOptionToolButton>

namespace {
// Windows colour values keep red in the low byte.
QColor fromWindowsColor(int value)
{
    // Paints a round gauge and a picture button without loading image files. ArcGauge draws a
    // 270-degree track, then a progress arc whose length is position over maximum, then the
    // position as text in the middle. PictureButton draws its framed face and then one of four
    // vector pictures chosen by the image index. The picture helpers place every shape at
    // fractions of a bounding box, so they scale to any size. Colours that arrive as Windows
    // values pass through fromWindowsColor.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

const QColor kWhite(255, 255, 255);
const QColor kOrange = fromWindowsColor(33023); // #FF8000
const QColor kTrack(90, 90, 90);

void paintFuelPump(QPainter& p, const QRectF& b, const QColor& c, const QColor& detail)
{
    const qreal w = b.width();
    const qreal h = b.height();
    // Maps fractions of the box to points: for a 40x40 box at the origin, at(0.5, 0.25) is (20,
    // 10).
    auto at = [&](qreal fx, qreal fy) { return QPointF(b.left() + fx * w, b.top() + fy * h); };
    auto box = [&](qreal fx, qreal fy, qreal fw, qreal fh) {
        return QRectF(b.left() + fx * w, b.top() + fy * h, fw * w, fh * h);
    };

    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Terminals on top of the motor.
    p.drawRect(box(0.34, 0.18, 0.07, 0.14));
    p.drawRect(box(0.54, 0.18, 0.07, 0.14));
    // Inlet at the left end.
    p.drawRoundedRect(box(0.06, 0.40, 0.12, 0.20), 0.02 * w, 0.02 * w);
    // Motor body.
    p.drawRoundedRect(box(0.16, 0.30, 0.60, 0.42), 0.10 * w, 0.10 * w);
    // Outlet pipe leaving to the right and bending up.
    QPainterPath outlet;
    outlet.moveTo(at(0.74, 0.46));
    outlet.lineTo(at(0.86, 0.46));
    outlet.lineTo(at(0.86, 0.22));
    outlet.lineTo(at(0.94, 0.22));
    outlet.lineTo(at(0.94, 0.56));
    outlet.lineTo(at(0.74, 0.56));
    outlet.closeSubpath();
    p.drawPath(outlet);

    // Cooling ribs on the body, in the background colour.
    QPen rib(detail, qMax<qreal>(1.0, w * 0.035));
    // The pen is at least one pixel wide: a 20-pixel box gives 0.7, which is raised to 1.
    rib.setCapStyle(Qt::FlatCap);
    p.setPen(rib);
    // The ribs come after the body so that they cut across it in the background colour.
    for (qreal fx : {0.30, 0.40, 0.50, 0.60})
        p.drawLine(at(fx, 0.38), at(fx, 0.64));
}

void paintMeasuringCup(QPainter& p, const QRectF& b, const QColor& c)
{
    const qreal w = b.width();
    const qreal h = b.height();
    auto at = [&](qreal fx, qreal fy) { return QPointF(b.left() + fx * w, b.top() + fy * h); };

    // Liquid up to half the cup.
    QPolygonF liquid;
    // The liquid is painted before the outline, which then covers its edges.
    liquid << at(0.285, 0.52) << at(0.715, 0.52) << at(0.69, 0.86) << at(0.31, 0.86);
    QColor fill = c;
    fill.setAlpha(150);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(liquid);

    // The cup with its spout.
    QPen outline(c, qMax<qreal>(1.5, w * 0.06));
    outline.setJoinStyle(Qt::RoundJoin);
    outline.setCapStyle(Qt::RoundCap);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    QPolygonF cup;
    // An open polyline leaves the cup without a lid; its first point forms the spout.
    cup << at(0.17, 0.12) << at(0.26, 0.20) << at(0.31, 0.86) << at(0.69, 0.86) << at(0.74, 0.14);
    p.drawPolyline(cup);

    // Graduation marks.
    QPen mark(c, qMax<qreal>(1.0, w * 0.035));
    mark.setCapStyle(Qt::FlatCap);
    p.setPen(mark);
    for (qreal fy : {0.32, 0.45, 0.58, 0.71})
        p.drawLine(at(0.50, fy), at(0.66, fy));
}
} // namespace

// ---------------------------------------------------------------- ArcGauge

ArcGauge::ArcGauge(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ArcGauge::setMaximum(int maximum)
{
    // Keeping the maximum at 1 or more prevents a division by zero in the progress sweep.
    maximum_ = qMax(1, maximum);
    position_ = qBound(0, position_, maximum_);
    update();
}

void ArcGauge::setPosition(int position)
{
    // A clamped position equal to the current one causes no repaint.
    const int p = qBound(0, position, maximum_);
    if (p == position_)
        return;
    position_ = p;
    update();
}

void ArcGauge::setLineWidth(int width)
{
    lineWidth_ = qMax(1, width);
    update();
}

void ArcGauge::setProgressColor(int color)
{
    progressColor_ = color;
    update();
}

void ArcGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const qreal side = qMin(width(), height());
    // The pen straddles the arc path, so half its width plus one pixel keeps it inside the widget.
    const qreal inset = lineWidth_ / 2.0 + 1.0;
    // The arc sits in a centred square: a 200x120 widget with line width 10 has side 120 and inset
    // 6, so the arc rectangle is at (46, 6) with size 108.
    const QRectF arc((width() - side) / 2.0 + inset, (height() - side) / 2.0 + inset, side - 2 * inset,
                     side - 2 * inset);
    // A widget too small for the line draws nothing at all.
    if (arc.width() <= 0)
        return;

    // Scale from the lower left (225 degrees) clockwise through 270 degrees.
    constexpr int kStart = 225 * 16;
    // Qt measures angles in sixteenths of a degree, and a negative sweep runs clockwise.
    constexpr int kSweep = -270 * 16;
    QPen pen(kTrack, lineWidth_);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawArc(arc, kStart, kSweep);

    if (position_ > 0) {
        pen.setColor(fromWindowsColor(progressColor_));
        p.setPen(pen);
        // The 64-bit product keeps -4320 times the position from overflowing; position 50 of 100
        // gives -2160, which is 135 degrees.
        p.drawArc(arc, kStart, int(qint64(kSweep) * position_ / maximum_));
    }

    QFont f = font();
    f.setBold(true);
    // The text is a quarter of the arc's height and at least 8 pixels: an arc 108 pixels high
    // gives 27.
    f.setPixelSize(qMax(8, int(arc.height() / 4)));
    p.setFont(f);
    p.setPen(kWhite);
    p.drawText(arc, Qt::AlignCenter, text());
}

// ----------------------------------------------------------- PictureButton

PictureButton::PictureButton(QWidget* parent) : QToolButton(parent)
{
    setCheckable(true);
    setAutoRaise(false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::setImageIndex(int index)
{
    if (index == imageIndex_)
        return;
    imageIndex_ = index;
    update();
}

void PictureButton::paintImage(QPainter& p, const QRectF& box, int index)
{
    // Saving and restoring hands the caller's pen, brush and hints back unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor detail(43, 43, 43);
    switch (index) {
    case FuelPumpWhite:
        paintFuelPump(p, box, kWhite, detail);
        break;
    case FuelPumpOrange:
        paintFuelPump(p, box, kOrange, detail);
        break;
    case MeasuringCupWhite:
        paintMeasuringCup(p, box, kWhite);
        break;
    case MeasuringCupOrange:
        paintMeasuringCup(p, box, kOrange);
        break;
    // Any index outside the four pictures leaves only the frame.
    default:
        break;
    }
    p.restore();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The half-pixel inset puts the 1-pixel pen on whole pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A checked button looks the same as a pressed one.
    const bool down = isDown() || isChecked();
    QColor face = down ? QColor(30, 30, 30) : QColor(58, 58, 58);
    if (underMouse() && isEnabled() && !down)
        face = QColor(72, 72, 72);
    p.setPen(QPen(down ? kOrange : QColor(112, 112, 112), 1.0));
    p.setBrush(face);
    p.drawRoundedRect(frame, 4, 4);

    // The margin is 10% of the width and at least 2: a 50-pixel button gets 5.
    const qreal margin = qMax<qreal>(2.0, width() * 0.1);
    const QRectF picture = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // The opacity is set after the frame, so a disabled button fades only its picture.
    if (!isEnabled())
        p.setOpacity(0.35);
    paintImage(p, picture, imageIndex_);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/GradientPanel.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

QColor winColor(int value)
{
    if (value == GradientPanel::kNone)
        return QColor(0, 0, 0, 0);
    // 0x00BBGGRR: red in the low byte.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent), shown_(look()) {}

GradientPanel::Look GradientPanel::look() const
{
    return {color_,           colorTo_,          colorMirror_, colorMirrorTo_, borderColor_, captionText_,
            captionColorStart_, captionColorEnd_, captionFont(), captionAlignment_, rounding_};
}

void GradientPanel::lookChanged()
{
    if (checkPending_)
        return;
    checkPending_ = true;
    QMetaObject::invokeMethod(this, &GradientPanel::repaintIfChanged, Qt::QueuedConnection);
}

void GradientPanel::repaintIfChanged()
{
    checkPending_ = false;
    const Look now = look();
    if (now == shown_)
        return;
    Look newTextOnly = shown_;
    newTextOnly.captionText = captionText_;
    if (newTextOnly == now) {
        // A panel whose caption changes by itself (a value display) keeps its
        // fill as a picture: a new value is drawn on a copy of it.
        keepFill_ = true;
        const QRect before = captionLayout(shown_.captionText).area;
        update(before.united(captionLayout(captionText_).area));
    } else {
        update();
    }
    shown_ = now;
    ++repaintsRequested_;
}

void GradientPanel::setFill(int color, int colorTo, int colorMirror, int colorMirrorTo, int borderColor)
{
    if (color == color_ && colorTo == colorTo_ && colorMirror == colorMirror_ && colorMirrorTo == colorMirrorTo_ &&
        borderColor == borderColor_)
        return;
    color_ = color;
    colorTo_ = colorTo;
    colorMirror_ = colorMirror;
    colorMirrorTo_ = colorMirrorTo;
    borderColor_ = borderColor;
    fillChanged();
    lookChanged();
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
    lookChanged();
}

void GradientPanel::setCaptionColors(int start, int end)
{
    if (start == captionColorStart_ && end == captionColorEnd_)
        return;
    captionColorStart_ = start;
    captionColorEnd_ = end;
    lookChanged();
}

void GradientPanel::setCaptionFont(const QFont& f)
{
    captionFont_ = f;
    captionFontSet_ = true;
    lookChanged();
}

void GradientPanel::setCaptionAlignment(Qt::Alignment a)
{
    captionAlignment_ = a;
    lookChanged();
}

void GradientPanel::setRounding(int radius)
{
    rounding_ = qMax(0, radius);
    fillChanged();
    lookChanged();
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

const GradientPanel::CaptionLayout& GradientPanel::captionLayout(const QString& text)
{
    const QFont f = captionFont();
    if (caption_.text == text && caption_.font == f && caption_.alignment == captionAlignment_
        && caption_.size == size())
        return caption_;
    const QRectF textArea = textRect();
    const QFontMetricsF fm(f, this);
    CaptionLayout c{text, f, captionAlignment_, size(), {}, {}, nullptr, rect()};
    // Shaped once here; painting draws the glyphs as they are.
    auto line = std::make_shared<QTextLayout>(text, f, this);
    line->setCacheEnabled(true);
    line->beginLayout();
    line->createLine();
    line->endLayout();
    const qreal w = line->lineAt(0).naturalTextWidth();
    const qreal h = fm.ascent() + fm.descent();
    if (text.contains(QLatin1Char('\n')) || w > textArea.width() || h > textArea.height()) {
        // Several lines, or clipped to the text area: QPainter lays it out.
        c.box = fm.boundingRect(textArea, int(captionAlignment_), text);
    } else {
        // One line placed as QPainter::drawText(rect, flags) places it.
        qreal x = textArea.left();
        qreal y = textArea.top();
        if (captionAlignment_ & Qt::AlignRight)
            x += textArea.width() - w;
        else if (captionAlignment_ & Qt::AlignHCenter)
            x += (textArea.width() - w) / 2;
        if (captionAlignment_ & Qt::AlignBottom)
            y += textArea.height() - h;
        else if (captionAlignment_ & Qt::AlignVCenter)
            y += (textArea.height() - h) / 2;
        c.box = QRectF(x, y, w, h);
        c.origin = QPointF(x, y);
        c.line = std::move(line);
        // Glyphs reach past their advances by at most the font's bearings;
        // antialiasing adds a pixel.
        c.area = c.box.adjusted(qMin<qreal>(0, fm.minLeftBearing()) - 1, -1, 1 - qMin<qreal>(0, fm.minRightBearing()), 1)
                     .toAlignedRect();
    }
    caption_ = std::move(c);
    return caption_;
}

std::array<QRect, 4> GradientPanel::corners() const
{
    const int r = rounding_;
    return {QRect(0, 0, r, r), QRect(width() - r, 0, r, r), QRect(0, height() - r, r, r),
            QRect(width() - r, height() - r, r, r)};
}

bool GradientPanel::touchesCorners(const QRect& r) const
{
    if (rounding_ > 0) {
        for (const QRect& c : corners()) {
            if (c.intersects(r))
                return true;
        }
    }
    return false;
}

bool GradientPanel::fillIsOpaque() const
{
    // A band is drawn when its first colour is a colour; without mirror
    // colours the upper band covers the whole panel.
    const bool mirrored = colorMirror_ != kNone || colorMirrorTo_ != kNone;
    return color_ != kNone && (!mirrored || colorMirror_ != kNone);
}

bool GradientPanel::coversOpaquely(const QRect& r) const
{
    return fillIsOpaque() && rect().contains(r) && !touchesCorners(r);
}

GradientPanel* GradientPanel::panelBeneath() const
{
    // The rounded corners show the parent. When that is a panel whose fill
    // covers them, and no sibling lies beneath, this panel draws the
    // parent's pixels there itself and is opaque: a repaint of it (a new
    // value) leaves the panels beneath alone.
    auto* under = qobject_cast<GradientPanel*>(parentWidget());
    if (!under || isWindow())
        return nullptr;
    for (const QRect& c : corners()) {
        if (!under->coversOpaquely(c.translated(pos())))
            return nullptr;
    }
    for (const QObject* o : under->children()) {
        if (o == this)
            break;
        const auto* sibling = qobject_cast<const QWidget*>(o);
        if (sibling && !sibling->isWindow() && sibling->geometry().intersects(geometry()))
            return nullptr;
    }
    return under;
}

void GradientPanel::updateOpacity()
{
    const bool opaque = fillIsOpaque() && (rounding_ == 0 || panelBeneath());
    if (opaque != testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void GradientPanel::fillChanged()
{
    keptFill_ = QImage();
    updateOpacity();
    for (QObject* o : children()) {
        if (auto* onTop = qobject_cast<GradientPanel*>(o))
            onTop->updateOpacity();
    }
}

bool GradientPanel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        keptFill_ = QImage();
        updateOpacity();
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        updateOpacity();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void GradientPanel::paintEvent(QPaintEvent* event)
{
    const QRect dirty = event->rect();
    QPainter p(this);
    if (rounding_ > 0 && testAttribute(Qt::WA_OpaquePaintEvent)) {
        // Nothing is drawn beneath an opaque widget: draw the parent's
        // pixels in the corners.
        if (GradientPanel* under = panelBeneath()) {
            for (const QRect& c : corners()) {
                const QRect part = c & dirty;
                if (part.isEmpty())
                    continue;
                p.save();
                p.translate(-pos());
                p.setClipRect(part.translated(pos()));
                under->paintOwn(p, part.translated(pos()));
                p.restore();
            }
        }
    }
    paintOwn(p, dirty);
}

void GradientPanel::paintFill(QPainter& p, const QRect& dirty) const
{
    // The fill covers whole pixels; the border runs along their centres.
    const QRectF r = QRectF(rect());
    const bool mirrored = colorMirror_ != kNone || colorMirrorTo_ != kNone;
    // A whole-pixel split, so the two bands meet without a seam.
    const qreal mid = r.top() + std::floor(r.height() / 2);
    auto fill = [&] {
        if (!mirrored) {
            // Without mirror colours the upper gradient covers the whole panel.
            fillBand(p, r, color_, colorTo_);
        } else {
            fillBand(p, QRectF(r.left(), r.top(), r.width(), mid - r.top()), color_, colorTo_);
            fillBand(p, QRectF(r.left(), mid, r.width(), r.bottom() - mid), colorMirror_, colorMirrorTo_);
        }
    };

    // Only the corners need the antialiased outline as a clip: a repaint
    // clear of them (under a child, or around a value) fills plain
    // rectangles.
    p.setRenderHint(QPainter::Antialiasing);
    if (touchesCorners(dirty)) {
        QPainterPath area;
        area.addRoundedRect(r, rounding_, rounding_);
        p.save();
        p.setClipPath(area, Qt::IntersectClip);
        fill();
        p.restore();
    } else {
        fill();
    }

    if (borderColor_ != kNone && !rect().adjusted(1, 1, -1, -1).contains(dirty)) {
        QPainterPath outline;
        const qreal radius = qMax(0.0, rounding_ - 0.5);
        outline.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.setPen(QPen(winColor(borderColor_), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
    }
}

void GradientPanel::paintOwn(QPainter& p, const QRect& dirty)
{
    // The rounded corners are always drawn afresh over what lies beneath.
    if (keepFill_ && !touchesCorners(dirty)) {
        if (keptFill_.size() != size()) {
            keptFill_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
            keptFill_.fill(Qt::transparent);
            QPainter kept(&keptFill_);
            paintFill(kept, rect());
        }
        p.drawImage(dirty, keptFill_, dirty);
    } else {
        paintFill(p, dirty);
    }

    if (captionText_.isEmpty())
        return;
    const CaptionLayout& caption = captionLayout(captionText_);
    if (!dirty.intersects(caption.area))
        return;
    if (captionColorStart_ == captionColorEnd_) {
        p.setPen(winColor(captionColorStart_));
    } else {
        QLinearGradient g(QRectF(caption.box).topLeft(), QRectF(caption.box).bottomLeft());
        g.setColorAt(0, winColor(captionColorStart_));
        g.setColorAt(1, winColor(captionColorEnd_));
        p.setPen(QPen(QBrush(g), 1));
    }
    if (!isEnabled())
        p.setOpacity(0.45);
    if (caption.line) {
        caption.line->draw(&p, caption.origin);
    } else {
        p.setFont(caption.font);
        p.drawText(textRect(), int(captionAlignment_), captionText_);
    }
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

#include "platform/SkinScaling.h"

#include <QFont>
#include <QRect>
#include <QVariant>
#include <QWidget>

namespace {
const char* const kDesignedGeometry = "designedGeometry";
const char* const kDesignedFontPx = "designedFontPixels";
const char* const kDesignedFixed = "designedFixedSize";

int scaled(int v, int ppi) { return (v * ppi + 48) / 96; }

void scaleOne(QWidget* w, int ppi, bool topLevel)
{
    if (!w->property(kDesignedGeometry).isValid()) {
        w->setProperty(kDesignedGeometry, w->geometry());
        const QFont f = w->font();
        w->setProperty(kDesignedFontPx, f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 96.0 / 72.0));
        w->setProperty(kDesignedFixed, w->minimumSize() == w->maximumSize() ? QVariant(w->minimumSize()) : QVariant());
    }
    const QRect g = w->property(kDesignedGeometry).toRect();
    const QVariant fixed = w->property(kDesignedFixed);
    if (fixed.isValid()) {
        const QSize s = fixed.toSize();
        w->setFixedSize(scaled(s.width(), ppi), scaled(s.height(), ppi));
    }
    if (topLevel)
        w->resize(scaled(g.width(), ppi), scaled(g.height(), ppi));
    else
        w->setGeometry(scaled(g.x(), ppi), scaled(g.y(), ppi), scaled(g.width(), ppi), scaled(g.height(), ppi));
    QFont f = w->font();
    f.setPixelSize(qMax(1, scaled(w->property(kDesignedFontPx).toInt(), ppi)));
    w->setFont(f);
}
} // namespace

void ScaleWindow(QWidget* window, int ppi)
{
    scaleOne(window, ppi, true);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->isWindow())
            scaleOne(child, ppi, false);
    }
}

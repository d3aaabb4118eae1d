// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SkinScaling.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeView>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {
// The property names under which widget values live. The designed ones are at 96 PPI. The applied
// ones record what ScaleWindow or PlaceDesigned last set, so a later change made by other code
// shows as a mismatch. kPpi is set on the window only.
const char* const kPpi = "skinPpi";
const char* const kDesignedGeometry = "designedGeometry";
const char* const kAppliedGeometry = "appliedGeometry";
const char* const kDesignedFont = "designedFontPixels";
const char* const kAppliedFont = "appliedFontPixels";
const char* const kDesignedFixed = "designedFixedSize";
const char* const kDesignedIcon = "designedIconSize";
const char* const kAppliedIcon = "appliedIconSize";
const char* const kDesignedSections = "designedSections";
const char* const kAppliedSections = "appliedSections";
const char* const kDesignedRowHeight = "designedRowHeight";
const char* const kAppliedRowHeight = "appliedRowHeight";
const char* const kDesignedSheet = "designedStyleSheet";
const char* const kFontFace = "fontFace";

// Rounds half up. At 144 PPI a designed 13 gives floor(19.5 + 0.5) = 20, and unscaled(20, 144)
// gives floor(13.33 + 0.5) = 13 again.
int scaled(int v, int ppi) { return int(std::floor(v * ppi / 96.0 + 0.5)); }
int unscaled(int v, int ppi) { return int(std::floor(v * 96.0 / ppi + 0.5)); }
QRect scaled(const QRect& r, int ppi) { return {scaled(r.x(), ppi), scaled(r.y(), ppi), scaled(r.width(), ppi), scaled(r.height(), ppi)}; }
QRect unscaled(const QRect& r, int ppi)
{
    return {unscaled(r.x(), ppi), unscaled(r.y(), ppi), unscaled(r.width(), ppi), unscaled(r.height(), ppi)};
}
QSize scaled(const QSize& s, int ppi) { return {scaled(s.width(), ppi), scaled(s.height(), ppi)}; }
QSize unscaled(const QSize& s, int ppi) { return {unscaled(s.width(), ppi), unscaled(s.height(), ppi)}; }

// A font sized in points counts at 96 PPI, so 9 pt gives qRound(9 * 96 / 72) = 12 pixels.
int fontPixels(const QFont& f) { return f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 96.0 / 72.0); }

// Controls that lay out their own children.
bool ownsItsChildren(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSlider*>(w);
}

// Placed by a layout or by the compound control it is part of.
bool placedByOwner(const QWidget* w)
{
    // Any widget whose parent has a layout counts as placed by it, whether or not that layout
    // holds this widget.
    const QWidget* parent = w->parentWidget();
    if (parent && parent->layout())
        return true;
    // Otherwise the first self-laying-out ancestor claims it, such as the edit inside a spin box.
    // The walk includes the window itself and stops there, so ancestors in an enclosing window
    // never count.
    for (const QWidget* p = parent; p; p = p->parentWidget()) {
        if (ownsItsChildren(p))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

// The designed value behind `current`: the recorded one while the widget
// still shows what was last applied, else `current` taken back to 96 PPI.
template <class T, class Unscale>
T designedValue(QWidget* w, const char* designedKey, const char* appliedKey, const T& current, int from, Unscale unscale)
{
    // If code changed the value after the last scaling, it no longer matches the applied record.
    // It is then taken back from `from` as the new designed value: a width set to 300 at 144 PPI
    // is remembered as 200.
    const QVariant designed = w->property(designedKey);
    if (designed.isValid() && w->property(appliedKey).value<T>() == current)
        return designed.value<T>();
    return unscale(current, from);
}

// A style sheet's lengths in pixels are designed ones too. A window takes
// the application's sheet, scaled, in front of its own; a control with a
// sheet of its own has it scaled. At 96 PPI each has its own sheet again.
void applySheet(QWidget* w, int ppi, bool topLevel)
{
    // The widget's own sheet is recorded once, at the first call, so a later call never takes an
    // already scaled sheet for a designed one.
    if (!w->property(kDesignedSheet).isValid())
        w->setProperty(kDesignedSheet, w->styleSheet());
    const QString own = w->property(kDesignedSheet).toString();
    // For a window, the application's sheet is copied in and scaled, so its pixel lengths follow
    // the window's scale.
    const QString sheet = topLevel ? qApp->styleSheet() + QLatin1Char(' ') + own : own;
    // At 96, or with nothing to scale, the recorded own sheet is put back, so a window returns to
    // inheriting the application's sheet unscaled.
    const QString wanted = ppi == 96 || sheet.trimmed().isEmpty() ? own : ScaledStyleSheet(sheet, ppi);
    // An unchanged sheet is not set again, as setting one restyles the widget.
    if (w->styleSheet() != wanted)
        w->setStyleSheet(wanted);
}

// The header whose sections are a table's or a tree's columns.
QHeaderView* columnHeader(QWidget* w)
{
    if (auto* t = qobject_cast<QTableView*>(w))
        return t->horizontalHeader();
    if (auto* t = qobject_cast<QTreeView*>(w))
        return t->header();
    return nullptr;
}

// Pass one: the designed values of a widget, before anything is changed.
void remember(QWidget* w, int from, bool topLevel)
{
    // A window records only its designed size; its position is never scaled.
    if (topLevel) {
        const QSize size = designedValue<QSize>(w, kDesignedGeometry, kAppliedGeometry, w->size(), from,
                                                [](QSize s, int p) { return unscaled(s, p); });
        w->setProperty(kDesignedGeometry, size);
    } else {
        const QRect rect = designedValue<QRect>(w, kDesignedGeometry, kAppliedGeometry, w->geometry(), from,
                                                [](const QRect& r, int p) { return unscaled(r, p); });
        w->setProperty(kDesignedGeometry, rect);
    }
    // A widget whose minimum equals its maximum is taken as fixed-size. That size is recorded
    // once, at its first scaling, and never updated afterwards.
    if (!w->property(kDesignedFixed).isValid() && w->minimumSize() == w->maximumSize())
        w->setProperty(kDesignedFixed, unscaled(w->minimumSize(), from));
    // Family, weight and style as they are now: a style sheet changed below
    // may hand a control back an older font.
    w->setProperty(kFontFace, w->font());
    w->setProperty(kDesignedFont, designedValue<int>(w, kDesignedFont, kAppliedFont, fontPixels(w->font()), from,
                                                     [](int v, int p) { return unscaled(v, p); }));
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        w->setProperty(kDesignedIcon, designedValue<QSize>(w, kDesignedIcon, kAppliedIcon, b->iconSize(), from,
                                                           [](QSize s, int p) { return unscaled(s, p); }));
    }
    if (auto* t = qobject_cast<QTableView*>(w)) {
        w->setProperty(kDesignedRowHeight,
                       designedValue<int>(w, kDesignedRowHeight, kAppliedRowHeight,
                                          t->verticalHeader()->defaultSectionSize(), from,
                                          [](int v, int p) { return unscaled(v, p); }));
    }
    // Columns are matched by index. One whose size still equals the applied size keeps its
    // designed size; a new or resized one is taken back from `from`.
    if (QHeaderView* columns = columnHeader(w)) {
        QVariantList sections;
        const QVariantList designed = w->property(kDesignedSections).toList();
        const QVariantList applied = w->property(kAppliedSections).toList();
        for (int c = 0; c < columns->count(); ++c) {
            const int now = columns->sectionSize(c);
            const bool same = c < designed.size() && c < applied.size() && applied[c].toInt() == now;
            sections << (same ? designed[c].toInt() : unscaled(now, from));
        }
        w->setProperty(kDesignedSections, sections);
    }
}

// Pass two: the designed values drawn at `ppi`.
void apply(QWidget* w, int ppi, bool topLevel)
{
    // The fixed size is set first, so the resize or setGeometry below is not held to the old
    // minimum and maximum.
    const QVariant fixed = w->property(kDesignedFixed);
    if (fixed.isValid())
        w->setFixedSize(scaled(fixed.toSize(), ppi));
    if (topLevel) {
        w->resize(scaled(w->property(kDesignedGeometry).toSize(), ppi));
        w->setProperty(kAppliedGeometry, w->size());
    } else if (!placedByOwner(w)) {
        w->setGeometry(scaled(w->property(kDesignedGeometry).toRect(), ppi));
        w->setProperty(kAppliedGeometry, w->geometry());
    }
    // The face comes from what remember recorded, not w->font(). A sheet set in between may have
    // handed the widget another font.
    QFont f = w->property(kFontFace).value<QFont>();
    // A designed size that would scale to 0 or less still gets a pixel size of at least 1.
    f.setPixelSize(qMax(1, scaled(w->property(kDesignedFont).toInt(), ppi)));
    w->setFont(f);
    w->setProperty(kAppliedFont, f.pixelSize());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setIconSize(scaled(w->property(kDesignedIcon).toSize(), ppi));
        w->setProperty(kAppliedIcon, b->iconSize());
    }
}

// Pass three, once every font is set: a header does not let a section shrink
// below what its font needs.
void applySections(QWidget* w, int ppi)
{
    // Each size is read back after resizeSection, since the header may keep a section larger than
    // asked. The read value is what the next remember compares against.
    if (QHeaderView* columns = columnHeader(w)) {
        const QVariantList designed = w->property(kDesignedSections).toList();
        QVariantList applied;
        for (int c = 0; c < designed.size() && c < columns->count(); ++c) {
            columns->resizeSection(c, scaled(designed[c].toInt(), ppi));
            applied << columns->sectionSize(c);
        }
        w->setProperty(kAppliedSections, applied);
    }
    if (auto* t = qobject_cast<QTableView*>(w)) {
        QHeaderView* rows = t->verticalHeader();
        rows->setDefaultSectionSize(scaled(w->property(kDesignedRowHeight).toInt(), ppi));
        w->setProperty(kAppliedRowHeight, rows->defaultSectionSize());
    }
}
} // namespace

void ScaleWindow(QWidget* window, int ppi)
{
    // The scale the window is drawn at now, which remember uses to take changed values back to 96.
    const int from = WindowPpi(window);
    QList<QWidget*> parts;
    // Only widgets drawn in this window are collected. A child window, such as a dialog parented
    // here, keeps its own scale.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->window() == window)
            parts << child;
    }
    // Every designed value first: scaling a parent's font must not become
    // a child's designed font.
    remember(window, from, true);
    for (QWidget* w : parts)
        remember(w, from, false);
    // The style measures for the scale the window is drawn at.
    window->setProperty(kPpi, ppi);
    applySheet(window, ppi, true);
    // A control gets a sheet only if it has one now or had one at an earlier scaling. A control
    // that never had one stays without.
    for (QWidget* w : parts) {
        if (!w->styleSheet().isEmpty() || w->property(kDesignedSheet).isValid())
            applySheet(w, ppi, false);
    }
    // The window comes before its children, and every font is set before any section, as
    // applySections requires.
    apply(window, ppi, true);
    for (QWidget* w : parts)
        apply(w, ppi, false);
    for (QWidget* w : parts)
        applySections(w, ppi);
}

int WindowPpi(const QWidget* w)
{
    // The value is read from the window, not from `w`, so every widget in a window shares one
    // scale.
    const QVariant ppi = w->window()->property(kPpi);
    return ppi.isValid() ? ppi.toInt() : 96;
}

int ScaledLength(const QWidget* w, int designed) { return scaled(designed, WindowPpi(w)); }

QRect DesignedGeometry(const QWidget* w)
{
    const QVariant designed = w->property(kDesignedGeometry);
    // The same rule as designedValue: the record counts only while the geometry is still the
    // applied one.
    if (designed.isValid() && w->property(kAppliedGeometry).toRect() == w->geometry())
        return designed.toRect();
    return unscaled(w->geometry(), WindowPpi(w));
}

void PlaceDesigned(QWidget* w, const QRect& designed)
{
    // The designed geometry is recorded first, so a later ScaleWindow scales from it instead of
    // unscaling a rounded value.
    w->setProperty(kDesignedGeometry, designed);
    w->setGeometry(scaled(designed, WindowPpi(w)));
    w->setProperty(kAppliedGeometry, w->geometry());
}

void MoveDesigned(QWidget* w, QPoint designedTopLeft)
{
    // If code has since placed `w` in scaled pixels, DesignedGeometry takes that size back to 96
    // and keeps it.
    QRect designed = DesignedGeometry(w);
    designed.moveTopLeft(designedTopLeft);
    PlaceDesigned(w, designed);
}

QString ScaledStyleSheet(const QString& sheet, int ppi)
{
    // The lookbehind skips digits after a digit or a point, so the 5 of 1.5px is left alone. At
    // 144 PPI, "padding: 2px 8px" becomes "3px 12px".
    static const QRegularExpression length(QStringLiteral("(?<![\\d.])(\\d+)px"));
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : length.globalMatch(sheet)) {
        // Text between matches is copied unchanged.
        out += sheet.mid(from, m.capturedStart() - from);
        // A hairline stays one pixel, as the style's frames do.
        const int designed = m.captured(1).toInt();
        out += QString::number(designed == 1 ? 1 : scaled(designed, ppi)) + QStringLiteral("px");
        from = m.capturedEnd();
    }
    return out + sheet.mid(from);
}

int LargestFittingPpi(QSize designed, QSize decoration, QSize available, int highest)
{
    // The scale drops one PPI at a time, so the first fit is the largest. For 800x600 designed,
    // 16x40 decoration and 1280x1024 available: at 152 the width is 1267 + 16 = 1283, too wide; at
    // 151 it is 1258 + 16 = 1274 and the height 944 + 40 = 984, so the answer is 151.
    for (int ppi = highest; ppi > 96; --ppi) {
        const QSize outer = scaled(designed, ppi) + decoration;
        if (outer.width() <= available.width() && outer.height() <= available.height())
            return ppi;
    }
    // 96 is returned even when the window does not fit at 96.
    return 96;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Skin.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStyleFactory>

#include <algorithm>

#include "widgets/Fonts.h"
#include "widgets/SkinScaling.h"

namespace {
// Fusion measures its indicators, arrows, handles, icons and margins at the
// screen's DPI. A window the program draws at another PPI gets them at its
// own scale, as the desktop's scaling would draw them.
class ScaledFusion : public QProxyStyle {
public:
    ScaledFusion() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int designed = QProxyStyle::pixelMetric(metric, option, widget);
        // Fusion asks for some measures without the widget, with its option.
        if (!widget && option)
            widget = qobject_cast<const QWidget*>(option->styleObject);
        // A frame is drawn one pixel thick at any scale; -1 drag distance means none.
        if (!widget || metric == PM_DefaultFrameWidth || metric == PM_MaximumDragDistance)
            return designed;
        return ScaledLength(widget, designed);
    }

    // A check box's box in the skin's colours: dark with a light border,
    // orange with a dark tick when ticked (a plain orange square says
    // nothing to whoever does not know the colour).
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorCheckBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool on = option->state & State_On;
        const bool partly = option->state & State_NoChange;
        const bool enabled = option->state & State_Enabled;
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QColor(on || partly ? 0xffc080 : 0xc8c8c8));
        painter->setBrush(QColor(on || partly ? (enabled ? 0xff8000 : 0x9a6a3a) : 0x2b2b2b));
        painter->drawRoundedRect(box, 2, 2);
        QPen mark(QColor(0x202020), std::max(1.5, box.width() / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(mark);
        painter->setBrush(Qt::NoBrush);
        const auto at = [&box](double x, double y) {
            return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
        };
        if (on)
            painter->drawPolyline(QPolygonF{at(0.22, 0.52), at(0.42, 0.72), at(0.78, 0.30)});
        else if (partly)
            painter->drawLine(at(0.25, 0.5), at(0.75, 0.5));
        painter->restore();
    }
    // Fusion's spin box arrows and list button have a width of their own:
    // wider at a larger scale, the field beside them narrower by as much.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        const QRect r = QProxyStyle::subControlRect(control, option, part, widget);
        if (!widget || WindowPpi(widget) == 96 || (control != CC_SpinBox && control != CC_ComboBox))
            return r;
        const SubControl button = control == CC_SpinBox ? SC_SpinBoxUp : SC_ComboBoxArrow;
        const SubControl field = control == CC_SpinBox ? SC_SpinBoxEditField : SC_ComboBoxEditField;
        const int designed = QProxyStyle::subControlRect(control, option, button, widget).width();
        const int more = ScaledLength(widget, designed) - designed;
        if (part == button || (control == CC_SpinBox && part == SC_SpinBoxDown))
            return r.adjusted(-more, 0, 0, 0);
        if (part == field)
            return r.adjusted(0, 0, -more, 0);
        return r;
    }
};

QPalette darkPalette()
{
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(0x3C, 0x3C, 0x3C)); // 3947580, the main window's colour
    pal.setColor(QPalette::WindowText, QColor(240, 240, 240));
    pal.setColor(QPalette::Base, QColor(38, 38, 38));
    pal.setColor(QPalette::AlternateBase, QColor(48, 48, 48));
    pal.setColor(QPalette::Text, QColor(240, 240, 240));
    pal.setColor(QPalette::PlaceholderText, QColor(138, 138, 138));
    pal.setColor(QPalette::Button, QColor(84, 84, 84));
    pal.setColor(QPalette::ButtonText, QColor(240, 240, 240));
    pal.setColor(QPalette::BrightText, Qt::white);
    pal.setColor(QPalette::Light, QColor(110, 110, 110));
    pal.setColor(QPalette::Midlight, QColor(94, 94, 94));
    pal.setColor(QPalette::Mid, QColor(70, 70, 70));
    pal.setColor(QPalette::Dark, QColor(42, 42, 42));
    pal.setColor(QPalette::Shadow, QColor(20, 20, 20));
    pal.setColor(QPalette::Highlight, QColor(255, 128, 0));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    pal.setColor(QPalette::ToolTipBase, QColor(43, 43, 43));
    pal.setColor(QPalette::ToolTipText, QColor(240, 240, 240));
    pal.setColor(QPalette::Link, QColor(255, 160, 64));
    // Greyed, yet a value in a disabled field stays readable.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(140, 140, 140));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(140, 140, 140));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(150, 150, 150));
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(52, 52, 52));
    return pal;
}
} // namespace

const QString& SkinStyleSheet()
{
    static const QString sheet = QStringLiteral(
        // Cards: every group box, with an orange title. An overlay view hides
        // what lies under it, the strip behind its title too.
        "QGroupBox { background: #474747; border: 1px solid #8c8c8c; border-radius: 4px; margin-top: 8px;"
        " color: #ffffff; }"
        " QGroupBox[overlay=\"true\"] { background-clip: margin; }"
        " QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: #ffa040; }"
        " QCheckBox { color: #ffffff; background: transparent; spacing: 8px; }"
        // The box itself is drawn by the style (ScaledFusion): with a tick.
        " QCheckBox::indicator { width: 13px; height: 13px; }"
        " QCheckBox:disabled { color: #9a9a9a; }"
        " QPushButton { background: #5c5c5c; color: #ffffff; border: 1px solid #8c8c8c; border-radius: 3px;"
        " padding: 2px 8px; min-height: 18px; }"
        " QPushButton:hover { background: #6c6c6c; }"
        " QPushButton:pressed { background: #ff8000; }"
        " QPushButton:focus { border: 1px solid #ff8000; }"
        " QPushButton:disabled { color: #9a9a9a; background: #505050; border-color: #6a6a6a; }"
        // The function keys and the "mmu" button beside them are narrow: icon
        // and caption need the room.
        " QPushButton[compact=\"true\"] { padding: 1px 0px; }"
        // The narrow "M=" layout of a CAN mode list shows no drop-down button.
        " QComboBox[dropDownHidden=\"true\"]::drop-down { width: 0px; border: none; }"
        " QToolTip { color: #f0f0f0; background: #2b2b2b; border: 1px solid #ff8000; padding: 2px; }"
        " QTableView { gridline-color: #5a5a5a; selection-background-color: #ff8000; selection-color: #000000; }"
        " QHeaderView::section { background: #474747; color: #ffffff; border: 1px solid #5a5a5a; padding: 2px; }"
        " QPlainTextEdit { background: #2b2b2b; color: #f0f0f0; border: 1px solid #6e6e6e;"
        " selection-background-color: #ff8000; }"
        // The main window's own panels.
        " QFrame[skin=\"optionsPanel\"] { background: #363636; border: 1px solid #6e6e6e; border-radius: 4px; }"
        " QFrame[skin=\"powerPanel\"] { background: #474747; border: 2px solid #ff8000;"
        " border-radius: 6px; }"
        " QLabel[skin=\"accent\"]"
        " { color: #ffa040; }"
        " QLabel[skin=\"indicator\"] { background: #ff6600; color: #ffffff; border: 1px solid #808080;"
        " border-radius: 8px; }"
        " GradientPanel[skin=\"dashboard\"] GradientPanel QLabel { color: #c8c8c8; }"
        " QFrame[skin=\"testPanel\"] { background: #3c3c3c; border: 1px solid #6e6e6e;"
        " border-radius: 4px; }"
        " QFrame[skin=\"portPanel\"] { background: #000000; }"
        // A read-only field (the port view's port name) is shown, not edited.
        " QFrame[skin=\"portPanel\"] QLineEdit[readOnly=\"true\"] { background: transparent; border: none;"
        " color: #ffa040; font-weight: bold; }"
        " QFrame[skin=\"searchingPanel\"] { background: #ffff80; border: 1px solid #808040; }"
        " QFrame[skin=\"searchingPanel\"] QLabel { color: #000000; }"
        " QFrame[skin=\"scalingPanel\"] { background: #2e2e2e; border: 1px solid #ff8000; border-radius: 4px; }"
        " QLabel[skin=\"restartNote\"] { color: #ff8000; }"
        // The splash keeps its orange.
        " QDialog[skin=\"splash\"] { background: #ff8000; }"
        " QDialog[skin=\"splash\"] QLabel { color: #ffffff; }"
        " QDialog[skin=\"splash\"] QPushButton { background: #3c3c3c; border: 1px solid #ffffff;"
        " padding: 0px; min-height: 0px; }"
        " QDialog[skin=\"splash\"] QPushButton:pressed { background: #202020; }"
        // The shortcuts window's key column and headings.
        " QWidget[skin=\"shortcuts\"] QLabel[heading=\"true\"] { color: #ffa040; }");
    return sheet;
}

void ApplySkin(QApplication& app)
{
    app.setStyle(new ScaledFusion);
    app.setPalette(darkPalette());
    QFont f(ArialFamily());
    f.setPixelSize(12);
    app.setFont(f);
    app.setStyleSheet(SkinStyleSheet());
}

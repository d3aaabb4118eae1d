// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/ViewKit.h"

#include <QShortcut>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>

#include "widgets/DrawnIcon.h"
#include "widgets/Fonts.h"

namespace {
const char* const kDialogKey = "dialogKey";

// Esc and Enter for the window's buttons, as a dialog would have them: Esc
// presses the visible, enabled button marked "cancel"; Enter presses the
// focused button, else the one marked "default". A button hidden behind
// another view only answers when no uncovered one does.
class DialogKeys : public QObject {
public:
    explicit DialogKeys(QWidget* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != form_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* ke = static_cast<QKeyEvent*>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (ke->key() != Qt::Key_Escape && !enter)
            return false;
        if (enter) {
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            if (focused && focused->window() == form_ && focused->isVisible() && focused->isEnabled()) {
                focused->click();
                return true;
            }
        }
        QPushButton* target = candidate(enter ? "default" : "cancel");
        if (!target)
            return false;
        target->click();
        return true;
    }

private:
    bool uncovered(QPushButton* b) const
    {
        const QWidget* top = form_->childAt(b->mapTo(form_, b->rect().center()));
        return top == b || (top && b->isAncestorOf(top));
    }

    QPushButton* candidate(const char* role) const
    {
        QPushButton* covered = nullptr;
        for (QPushButton* b : form_->findChildren<QPushButton*>()) {
            if (b->property(kDialogKey).toString() != QLatin1String(role) || !b->isVisible() || !b->isEnabled())
                continue;
            if (uncovered(b))
                return b;
            if (!covered)
                covered = b;
        }
        return covered;
    }

    QWidget* form_;
};
QIcon transferIcon(bool systemToPc)
{
    return DrawnIcon(QSize(40, 20), [systemToPc](QPainter& p) {
        const QColor kIconOrange(255, 128, 0);
        const QColor kIconLight(235, 235, 235);
        const QRectF ecu = systemToPc ? QRectF(1.5, 4.5, 10, 11) : QRectF(28.5, 4.5, 10, 11);
        const QRectF screen = systemToPc ? QRectF(26.5, 2.5, 12, 10) : QRectF(1.5, 2.5, 12, 10);
        p.setPen(QPen(kIconLight, 1));
        p.setBrush(QColor(50, 50, 50));
        p.drawRect(ecu);
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(ecu.left() + 2.5 + i * 2.5, ecu.top()), QPointF(ecu.left() + 2.5 + i * 2.5, ecu.top() - 2));
            p.drawLine(QPointF(ecu.left() + 2.5 + i * 2.5, ecu.bottom()),
                       QPointF(ecu.left() + 2.5 + i * 2.5, ecu.bottom() + 2));
        }
        p.setBrush(QColor(60, 110, 180));
        p.drawRect(screen);
        p.drawLine(QPointF(screen.center().x(), screen.bottom()), QPointF(screen.center().x(), screen.bottom() + 3));
        p.drawLine(QPointF(screen.center().x() - 3, screen.bottom() + 3),
                   QPointF(screen.center().x() + 3, screen.bottom() + 3));
        // arrow
        p.setPen(Qt::NoPen);
        p.setBrush(kIconOrange);
        const qreal y = 10;
        if (systemToPc)
            p.drawPolygon(QPolygonF{QPointF(14, y - 1.5), QPointF(20, y - 1.5), QPointF(20, y - 4.5),
                                    QPointF(25, y), QPointF(20, y + 4.5), QPointF(20, y + 1.5), QPointF(14, y + 1.5)});
        else
            p.drawPolygon(QPolygonF{QPointF(26, y - 1.5), QPointF(20, y - 1.5), QPointF(20, y - 4.5),
                                    QPointF(15, y), QPointF(20, y + 4.5), QPointF(20, y + 1.5), QPointF(26, y + 1.5)});
    });
}
} // namespace

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                  Qt::Alignment align)
{
    QLabel* l = make<QLabel>(parent, name, x, y, w, h);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setAlignment(align);
    return l;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h)
{
    QPushButton* b = make<QPushButton>(parent, name, x, y, w, h);
    b->setText(caption);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QGroupBox* makeView(QWidget* parent, const char* name, const QString& title, int x, int y, int w, int h)
{
    QGroupBox* g = make<QGroupBox>(parent, name, x, y, w, h);
    g->setTitle(title);
    g->setFont(ArialPx(13));
    g->setProperty("overlay", true);
    g->setVisible(false);
    return g;
}

void handDownFonts(QWidget* view)
{
    for (QWidget* w : view->findChildren<QWidget*>()) {
        if (!w->testAttribute(Qt::WA_SetFont))
            w->setFont(w->parentWidget()->font());
    }
}

QFrame* makePanel(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* f = make<QFrame>(parent, name, x, y, w, h);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

void MarkDialogKey(QPushButton* b, const char* role) { b->setProperty(kDialogKey, QLatin1String(role)); }

void InstallDialogKeys(QWidget* form) { form->installEventFilter(new DialogKeys(form)); }

QLabel* label(QLabel*& member, const QString& name, QWidget* parent, const QString& text, int x, int y, int w, int h,
              Qt::Alignment align)
{
    place(member, name, parent, x, y, w, h);
    member->setTextFormat(Qt::PlainText);
    member->setText(text);
    member->setAlignment(align);
    return member;
}

QPushButton* button(QPushButton*& member, const QString& name, QWidget* parent, const QString& caption, int x, int y,
                    int w, int h)
{
    place(member, name, parent, x, y, w, h);
    member->setText(caption);
    member->setCursor(Qt::PointingHandCursor);
    return member;
}

QPushButton* transferButton(QPushButton*& member, const QString& name, QWidget* parent, bool systemToPc, int x, int y)
{
    button(member, name, parent, systemToPc ? QStringLiteral("System to PC") : QStringLiteral("PC to System"), x, y,
           160, 34);
    member->setIcon(transferIcon(systemToPc));
    member->setIconSize(QSize(40, 20));
    member->setToolTip(QStringLiteral("Toggle between Fuel/ignition"));
    return member;
}

void CloseOnEscape(QWidget* window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

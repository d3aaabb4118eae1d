// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindowUi.h"
#include "app/views/ViewKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <functional>

#include "widgets/DrawnIcon.h"
#include "widgets/Fonts.h"
#include "widgets/GradientPanel.h"
#include "widgets/Widgets.h"
#include "settings/SettingsCatalogue.h"

namespace {
// --- button pictures, drawn rather than loaded ---

const QColor kIconOrange(255, 128, 0);
const QColor kIconLight(235, 235, 235);

QIcon helpIcon()
{
    return DrawnIcon(QSize(16, 16), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kIconOrange);
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setPen(Qt::white);
        p.setFont(ArialPx(12, true));
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QIcon openIcon()
{
    return DrawnIcon(QSize(16, 16), [](QPainter& p) {
        p.setPen(QPen(QColor(120, 80, 0), 1));
        p.setBrush(QColor(230, 170, 40));
        p.drawRect(QRectF(1.5, 3.5, 12, 10));
        p.setBrush(QColor(255, 205, 80));
        QPolygonF flap{QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)};
        p.drawPolygon(flap);
    });
}

QIcon saveIcon()
{
    return DrawnIcon(QSize(16, 16), [](QPainter& p) {
        p.setPen(QPen(QColor(20, 40, 80), 1));
        p.setBrush(QColor(70, 120, 200));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(kIconLight);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(40, 40, 40));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
    });
}

QIcon optionsIcon()
{
    return DrawnIcon(QSize(16, 16), [](QPainter& p) {
        p.translate(8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(kIconLight);
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-1.5, -8, 3, 4));
            p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), 5.5, 5.5);
        p.setBrush(QColor(60, 60, 60));
        p.drawEllipse(QPointF(0, 0), 2.2, 2.2);
    });
}

QIcon pumpIcon()
{
    return DrawnIcon(QSize(16, 16), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kIconOrange);
        p.drawRoundedRect(QRectF(1, 2, 9, 13), 1.5, 1.5);
        p.setBrush(QColor(40, 40, 40));
        p.drawRect(QRectF(3, 4, 5, 3));
        p.setPen(QPen(kIconLight, 1.5));
        p.setBrush(Qt::NoBrush);
        QPainterPath hose(QPointF(10, 5));
        hose.cubicTo(QPointF(15, 5), QPointF(14, 11), QPointF(14, 13));
        p.drawPath(hose);
    });
}

QIcon recordIcon()
{
    return DrawnIcon(QSize(16, 16), [](QPainter& p) {
        p.setPen(QPen(kIconLight, 1));
        p.setBrush(QColor(220, 40, 40));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    });
}

QIcon plotIcon()
{
    return DrawnIcon(QSize(16, 16), [](QPainter& p) {
        p.setPen(QPen(kIconLight, 1));
        p.drawPolyline(QPolygonF{QPointF(1, 1), QPointF(1, 15), QPointF(15, 15)});
        p.setPen(QPen(kIconOrange, 1.5));
        p.drawPolyline(QPolygonF{QPointF(2, 12), QPointF(5, 7), QPointF(8, 10), QPointF(11, 4), QPointF(15, 6)});
    });
}

// Two lists side by side, one line on the right in orange: what differs.
QIcon compareIcon()
{
    return DrawnIcon(QSize(16, 16), [](QPainter& p) {
        p.setPen(QPen(kIconLight, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 1.5, 6, 13));
        p.drawRect(QRectF(9.5, 1.5, 6, 13));
        for (qreal y : {4.5, 8.5, 11.5}) {
            p.drawLine(QPointF(2, y), QPointF(5, y));
            p.setPen(QPen(y == 8.5 ? kIconOrange : kIconLight, 1));
            p.drawLine(QPointF(11, y), QPointF(14, y));
            p.setPen(QPen(kIconLight, 1));
        }
    });
}

QIcon upDownIcon()
{
    return DrawnIcon(QSize(16, 16), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(80, 200, 80));
        p.drawPolygon(QPolygonF{QPointF(4.5, 1), QPointF(8.5, 6), QPointF(6, 6), QPointF(6, 14), QPointF(3, 14),
                                QPointF(3, 6), QPointF(0.5, 6)});
        p.setBrush(kIconOrange);
        p.drawPolygon(QPolygonF{QPointF(11.5, 15), QPointF(15.5, 10), QPointF(13, 10), QPointF(13, 2), QPointF(10, 2),
                                QPointF(10, 10), QPointF(7.5, 10)});
    });
}

QIcon portIcon()
{
    return DrawnIcon(QSize(16, 16), [](QPainter& p) {
        p.setPen(QPen(kIconLight, 1));
        p.setBrush(QColor(90, 90, 90));
        p.drawPolygon(QPolygonF{QPointF(1.5, 4.5), QPointF(14.5, 4.5), QPointF(12.5, 11.5), QPointF(3.5, 11.5)});
        p.setPen(Qt::NoPen);
        p.setBrush(kIconOrange);
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(4.5 + i * 2.3, 7), 0.9, 0.9);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(5.6 + i * 2.3, 9.4), 0.9, 0.9);
    });
}

// The controller on one side, a PC screen on the other, an arrow between them
// in the direction of the transfer.
QPushButton* functionKey(QPushButton*& member, const QString& name, QWidget* form, const QString& caption,
                         const QString& hint, int x, int top, const QIcon& icon)
{
    button(member, name, form, caption, x, top, 53, 35);
    member->setToolTip(hint);
    member->setIcon(icon);
    member->setIconSize(QSize(16, 16));
    member->setFocusPolicy(Qt::NoFocus); // the keys are also on the keyboard
    member->setProperty("compact", true);
    return member;
}

} // namespace

void MainWindowUi::setupUi(QWidget* form)
{
    form->setFixedSize(designedFormSize());
    form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    form->setWindowTitle(QStringLiteral("Quorvel Fuel pump controller"));
    form->setFont(ArialPx(12));

    // The colours come from the program's skin (platform/Skin).
    form->setAutoFillBackground(true);

    setupFunctionKeys(form);
    setupPowerPanel(form);

    InstallDialogKeys(form);
}

void MainWindowUi::setupFunctionKeys(QWidget* form)
{
    functionKey(NAMED(sBitBtn_Help_F1), form, QStringLiteral("F1"), QString(), 713, 8, helpIcon());
    functionKey(NAMED(sBitBtn_openfile_F2), form, QStringLiteral("F2"), QStringLiteral("Open file"), 713, 50,
                openIcon());
    functionKey(NAMED(sBitBtn_savefile_F3), form, QStringLiteral("F3"), QStringLiteral("Save file"), 713, 92,
                saveIcon());
    functionKey(NAMED(sBitBtn_options_F4), form, QStringLiteral("F4"), QStringLiteral("Settings"), 713, 134,
                optionsIcon());
    functionKey(NAMED(sBitBtn_Pump_test_F5), form, QStringLiteral(" F5"), QStringLiteral("Pump test"), 712, 182,
                pumpIcon());
    // F6 in the room left between F5 and F7, so the keys run in order and
    // the test mode's "mmu" below F9 stands free.
    functionKey(NAMED(sBitBtn_compare_F6), form, QStringLiteral("F6"), QStringLiteral("Compare settings"), 713, 219,
                compareIcon());
    functionKey(NAMED(sBitBtn_up_download_F7), form, QStringLiteral("F7"), QStringLiteral("Up/Download & Lock"), 713,
                257, upDownIcon());
    functionKey(NAMED(sBitBtn_record_F8), form, QStringLiteral("F8"), QStringLiteral("Record live data"), 713, 305,
                recordIcon());
    functionKey(NAMED(sBitBtn_plot_F9), form, QStringLiteral("F9"), QStringLiteral("Plot live data"), 713, 347,
                plotIcon());

    functionKey(NAMED(sBitBtn_comport), form, QStringLiteral("com3"), QStringLiteral("Commport settings"), 713, 457,
                portIcon());
    sBitBtn_comport->setIconSize(QSize(kPortIconSize, kPortIconSize));

    label(NAMED(Label_comm_errors), form, QStringLiteral("Comm errors: 0"), 692, 496, 95, 16);
    Label_comm_errors->setCursor(Qt::PointingHandCursor);

    button(NAMED(Button_mmu_weergeven), form, QStringLiteral("mmu"), 720, 416, 43, 25);
    Button_mmu_weergeven->setProperty("compact", true);
    Button_mmu_weergeven->setVisible(false);
}

void MainWindowUi::setupPowerPanel(QWidget* form)
{
    place(NAMED(Panel_power_to_system_was_interrupted), form, 216, 144, 340, 214);
    Panel_power_to_system_was_interrupted->setProperty("skin", QStringLiteral("powerPanel"));
    QFrame* panel = Panel_power_to_system_was_interrupted;
    panel->setFrameShape(QFrame::NoFrame);

    label(NAMED(Label_power_to_the_system), panel, QStringLiteral("Power to the System"), 0, 14, 340, 24,
          Qt::AlignCenter);
    Label_power_to_the_system->setFont(ArialPx(18, true));
    label(NAMED(Label_was_interruped), panel, QStringLiteral("was interruped !!!"), 0, 40, 340, 24, Qt::AlignCenter);
    Label_was_interruped->setProperty("skin", QStringLiteral("accent"));
    Label_was_interruped->setFont(ArialPx(18, true));
    label(NAMED(Label_see_manual), panel, QStringLiteral("(see manual)"), 0, 66, 340, 18, Qt::AlignCenter);

    label(NAMED(Label_Upload2_txt), panel, QStringLiteral("Up-load :"), 20, 110, 120, 34,
          Qt::AlignRight | Qt::AlignVCenter);
    transferButton(NAMED(sBitBtn_Upload2), panel, true, 150, 110);
    label(NAMED(Label_Download2_txt), panel, QStringLiteral("Down-load :"), 20, 156, 120, 34,
          Qt::AlignRight | Qt::AlignVCenter);
    transferButton(NAMED(sBitBtn_Download2), panel, false, 150, 156);
    for (QLabel* l : {Label_Upload2_txt, Label_Download2_txt})
        l->setFont(ArialPx(14, true));

    panel->setVisible(false);
}

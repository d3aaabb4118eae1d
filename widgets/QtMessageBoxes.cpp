// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/QtMessageBoxes.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>

#include "widgets/SkinScaling.h"

namespace {
constexpr int kOrder[] = {MsgOk, MsgYes, MsgNo, MsgCancel, MsgIgnore};
// Every box shown also goes to standard error, for whoever runs the program
// from a terminal or a script.
Q_LOGGING_CATEGORY(lcBoxes, "qtx.box", QtInfoMsg)
} // namespace

int QtMessageBoxes::show(MsgIcon icon, const QString& text, int buttons, QPoint topLeft)
{
    qCInfo(lcBoxes).noquote() << text.simplified();
    QMessageBox box(parent_);
    box.setWindowTitle(QStringLiteral("qtx-tool"));
    box.setText(text);
    switch (icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QList<QPair<QAbstractButton*, int>> map;
    for (int b : kOrder) {
        if (!(buttons & b))
            continue;
        QMessageBox::StandardButton sb = QMessageBox::Ok;
        switch (b) {
        case MsgOk: sb = QMessageBox::Ok; break;
        case MsgYes: sb = QMessageBox::Yes; break;
        case MsgNo: sb = QMessageBox::No; break;
        case MsgCancel: sb = QMessageBox::Cancel; break;
        case MsgIgnore: sb = QMessageBox::Ignore; break;
        }
        QAbstractButton* added = box.addButton(sb);
        if (captions_.contains(b))
            added->setText(captions_.value(b));
        map.append({added, b});
        if (buttons & MsgDefault(MsgButton(b)))
            box.setDefaultButton(sb);
    }
    // Drawn at the scale of the window it belongs to.
    if (parent_)
        ScaleWindow(&box, WindowPpi(parent_));
    box.adjustSize();
    box.move(topLeft);
    box.exec();
    for (const auto& [button, value] : map) {
        if (box.clickedButton() == button)
            return value;
    }
    // Closed with Esc or the title bar: Cancel where offered, else the first.
    if (buttons & MsgCancel)
        return MsgCancel;
    return map.isEmpty() ? MsgOk : map.first().second;
}

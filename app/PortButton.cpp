// SPDX-License-Identifier: GPL-3.0-or-later
// The port button under the function keys names the port the port view
// chose; what the port view needs of the window.
#include "app/TForm1.h"
#include "app/views/PortView.h"
#include "widgets/SkinScaling.h"

#include <QDialog>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
// What of a port name the button can show: the whole name, or without the
// device folder (pts/0 of /dev/pts/0), or its last part, or the end of that
// (the number that tells ports apart). With a short name the button keeps
// its icon.
struct PortCaption {
    QString text;
    bool icon = true;
};

PortCaption FitPortCaption(const QPushButton* b, const QString& port, int iconWidth)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = port;
    const int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
    const QFontMetrics fm(b->font());
    const int iconRoom = iconWidth + 4; // the style's gap between icon and text
    if (fm.horizontalAdvance(port) + iconRoom <= room)
        return {port, true};
    QStringList tries{port};
    if (port.startsWith(QLatin1String("/dev/")))
        tries << port.mid(5);
    tries << port.section(QLatin1Char('/'), -1);
    for (const QString& t : tries) {
        if (fm.horizontalAdvance(t) + iconRoom <= room)
            return {t, true};
    }
    for (const QString& t : tries) {
        if (fm.horizontalAdvance(t) <= room)
            return {t, false};
    }
    return {fm.elidedText(tries.last(), Qt::ElideLeft, room), false};
}
} // namespace

void TForm1::ShowPortOnButton(const QString& port)
{
    QPushButton* b = ui.sBitBtn_comport;
    // The built-in simulated controller answers on any name: it is no port
    // ("Sim": the whole word does not fit the key column).
    const QString shown = platform_.simulated ? QStringLiteral("Sim") : port;
    const PortCaption c = FitPortCaption(b, shown, ScaledLength(b, MainWindowUi::kPortIconSize));
    b->setText(c.text);
    const int icon = c.icon ? ScaledLength(b, MainWindowUi::kPortIconSize) : 0;
    b->setIconSize(QSize(icon, icon));
    // A shortened name is told whole in the hint.
    const QString hint = platform_.simulated ? QStringLiteral("Commport settings\nSimulated controller")
                                             : QStringLiteral("Commport settings");
    b->setToolTip(c.text == shown ? hint : hint + QLatin1Char('\n') + shown);
}

PortViewPlatform TForm1::PortViewNeeds()
{
    PortViewPlatform p;
    p.serialPorts = platform_.serialPorts;
    p.serialPortDetails = platform_.serialPortDetails;
    p.userFiles = [this] { return UserFiles::ForProgramIn(ProgramDirectory); };
    p.args = platform_.args;
    p.runDialog = [this](QDialog* dialog) {
        ScaleWindow(dialog, CurrentScale);
        dialog->move(MessageBoxLeft(), MessageBoxTop());
        if (platform_.execModal)
            platform_.execModal(dialog);
    };
    p.shippedFile = [this](const QString& name) { return ShippedFile(name); };
    p.openDocument = [this](const QString& path) { OpenDocument(path); };
    p.simulated = platform_.simulated;
    return p;
}

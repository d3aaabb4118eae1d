// F1: the quick-start guide in the language chosen in Language.ini.
#include "app/AuxWindows.h"
#include "app/TForm1.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {
const QString kEnglish = QStringLiteral("Quick-start Quorvel Q-TX (ENG).pdf");
const QString kDutch = QStringLiteral("Quick-start Quorvel Q-TX (NL).pdf");
} // namespace

void TForm1::SelectHelpDocument()
{
    QFile f(ShippedFile(QStringLiteral("Language.ini")));
    QByteArray head;
    if (f.open(QIODevice::ReadOnly))
        head = f.read(4);
    if (head.size() < 4) {
        Box(MsgIcon::Warning, QStringLiteral("Can't find: Language.ini"));
        HelpDocumentName = kEnglish;
        return;
    }
    const qint32 code = qFromLittleEndian<qint32>(head.constData());
    HelpDocumentName = code == 3 ? kDutch : kEnglish;
}

void TForm1::OpenHelpDocument()
{
    SelectHelpDocument();
    const QString path = ShippedFile(HelpDocumentName);
    if (!QFileInfo::exists(path)) {
        Box(MsgIcon::Warning, QStringLiteral("Can't find:  ") + HelpDocumentName);
        return;
    }
    // Any other failure of the viewer is the desktop's to report.
    if (platform_.openDocument)
        platform_.openDocument(path);
}

void TForm1::sBitBtn_Help_F1Click() { OpenHelpDocument(); }

void TForm1::AdvSmoothStatusIndicator1Click()
{
    TForm3* info = aux_.form3.get();
    if (info->isVisible()) {
        info->hide();
        return;
    }
    // It covers the main window down to the dashboard.
    info->move(x() + 5, y() + 30);
    info->resize(info->width(), ui.Panel_dashbord->y());
    info->show();
}

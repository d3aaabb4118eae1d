// F1: the quick-start guide in the language chosen in Language.ini.
#include "app/AuxWindows.h"
#include "app/LanguageIni.h"
#include "app/TForm1.h"

#include <QFileInfo>

namespace {
const QString kEnglish = QStringLiteral("Quick-start Quorvel Q-TX (ENG).pdf");
const QString kDutch = QStringLiteral("Quick-start Quorvel Q-TX (NL).pdf");
} // namespace

void TForm1::SelectHelpDocument()
{
    const std::optional<qint32> code = ReadLanguageCode(ShippedFile(QStringLiteral("Language.ini")));
    if (!code) {
        Box(MsgIcon::Warning, QStringLiteral("Can't find: Language.ini"));
        HelpDocumentName = kEnglish;
        return;
    }
    HelpDocumentName = *code == 3 ? kDutch : kEnglish;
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
    TForm3* info = &ModeInformationWindow();
    if (info->isVisible()) {
        info->hide();
        return;
    }
    // It covers the main window down to the dashboard.
    info->move(x() + 5, y() + 30);
    info->resize(info->width(), ui.Panel_dashbord->y());
    info->show();
}

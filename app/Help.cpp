// SPDX-License-Identifier: GPL-3.0-or-later
// F1: the quick-start guide in the language chosen in Language.ini.
#include "app/AuxWindows.h"
#include "app/LanguageIni.h"
#include "app/TForm1.h"
#include "app/views/DashboardView.h"

#include <QDir>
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
    OpenDocument(path);
}

void TForm1::OpenDocument(const QString& path)
{
    if (!platform_.openDocument)
        return;
    // Without a viewer nothing would happen at all: say so, and where the
    // file is, so that the user can open it another way.
    platform_.openDocument(path, [this, path](const QString& reason) {
        Box(MsgIcon::Warning,
            QStringLiteral("Can't open:  ") + QDir::toNativeSeparators(path) + QStringLiteral("\r\r\n") + reason);
    });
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
    info->resize(info->width(), dashboardView_->Panel_dashbord->y());
    info->show();
}

void TForm1::Button_mmu_weergevenClick()
{
    aux_.form9->show();
    aux_.form9->raise();
}

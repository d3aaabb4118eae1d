// Identification tests on the identification shown in the options view.
#include "app/TForm1.h"
#include "link/Identification.h"

QByteArray TForm1::ShownIdentification() const { return ui.StaticText_version_info->text().toLatin1(); }

bool TForm1::IsNewerThanSoftware() const
{
    return ::IsNewerThanSoftware(ShownIdentification(), ProductCode, VersionCode);
}

void TForm1::CheckIdentification()
{
    const QByteArray shown = ShownIdentification();
    if (IsQtxProduct(shown))
        PageStart = kQtxPageStart;
    if (IsUnsupportedVersion(shown, VersionCode)) {
        StopLink();
        ui.GroupBox_gauge_up_down_loading->setVisible(false);
        Box(MsgIcon::Warning, QStringLiteral("This version nr : ") + QString::fromLatin1(shown) +
                                  QStringLiteral(" with serialnumber : ") + ui.StaticText_Serial_number->text() +
                                  QStringLiteral("\r\r\n") + QStringLiteral("is not supported by this software ") +
                                  QStringLiteral("\r\r\n") +
                                  QStringLiteral("Call your software supplier for information !!!"));
    }
    if (!IsQtxProduct(shown)) {
        StopLink();
        ui.GroupBox_gauge_up_down_loading->setVisible(false);
        Box(MsgIcon::Warning, QStringLiteral("This software is for QTX motormanagement systems only\r\r\nCall your "
                                             "software supplier for the correct version !!!"));
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Display scaling: every window of the program drawn at one scale, which
// the scaling group in the options view tries, saves to sc.ini or takes back.
#include "app/AuxWindows.h"
#include "app/CompareView.h"
#include "app/ScaleFile.h"
#include "app/TForm1.h"
#include "app/views/PortView.h"
#include "app/views/RecordingView.h"
#include "app/views/ScalingView.h"
#include "widgets/SkinScaling.h"
#include "platform/UserFiles.h"
#include "app/views/DashboardView.h"
#include "app/views/OptionsView.h"

#include <QApplication>
#include <QScreen>
#include <algorithm>

void TForm1::ApplyScale(int ppi)
{
    if (ppi == CurrentScale)
        return;
    ScaleWindow(this, ppi);
    // The separate windows, and the compare and plot windows when open.
    for (QWidget* w : {static_cast<QWidget*>(aux_.form3.get()), static_cast<QWidget*>(aux_.form5.get()),
                       static_cast<QWidget*>(aux_.form9.get()), static_cast<QWidget*>(compareView_),
                       recordingView_->plotWindow()}) {
        if (w)
            ScaleWindow(w, ppi);
    }
    CurrentScale = ppi;
    if (aux_.form9)
        optionsView_->SetPresetColumnWidths(); // the titles row keeps room for its wrapped titles
    if (!portView_->PortOnButton().isEmpty())
        ShowPortOnButton(portView_->PortOnButton()); // the name may fit differently now
}

QRect TForm1::AvailableGeometry() const
{
    if (platform_.availableGeometry)
        return platform_.availableGeometry();
    if (const QScreen* s = screen())
        return s->availableGeometry();
    return {};
}

void TForm1::PlaceOwnWindow(QWidget* window) const
{
    if (CurrentScale != 96)
        ScaleWindow(window, CurrentScale);
    // Over this window's own area, within the screen: on a small screen it
    // is made smaller (its lists and plots scroll or shrink) rather than
    // left with a part out of reach.
    QRect r(geometry().topLeft() + QPoint(40, 40) * CurrentScale / 96, window->size());
    // Room for the title bar and borders a window manager adds around it.
    const QRect available = AvailableGeometry().marginsRemoved(QMargins(8, 32, 8, 8));
    if (available.isValid()) {
        r.setWidth(std::min(r.width(), available.width()));
        r.setHeight(std::min(r.height(), available.height()));
        r.moveLeft(std::clamp(r.left(), available.left(), available.right() + 1 - r.width()));
        r.moveTop(std::clamp(r.top(), available.top(), available.bottom() + 1 - r.height()));
    }
    window->setGeometry(r);
}

int TForm1::LargestFittingScale() const
{
    const QRect available = AvailableGeometry();
    if (available.isEmpty())
        return 250;
    // The window manager's frame is known once the window has been shown.
    const QSize decoration = frameGeometry().size() - geometry().size();
    return LargestFittingPpi(MainWindowUi::designedFormSize(), decoration, available.size());
}

void TForm1::AdjustDashboardFonts()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int monitor = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    DashboardFontPpi = DashboardFontPercent(SavedPPI, monitor);
    // The captions are drawn at designed size x 100 / font PPI on a 96 PPI
    // monitor: they grow as the saved scale grows.
    const double factor = 100.0 / DashboardFontPpi * monitor / 96.0;
    const DashboardView& d = *dashboardView_;
    for (GradientPanel* p :
         {d.Panel_dashbord, d.Panel_InputVoltage, d.Label_InputVoltage_waarde, d.Panel_PumpRPM, d.Label_PumpRPM_waarde,
          d.Panel_DriverTemp, d.Label_DriverTemp_waarde, d.Panel_InputPin_load, d.Label_InputPin_load_waarde,
          d.Panel_InputPin_Freq, d.Label_InputPin_Freq_waarde, d.Label_RpmCan_waarde, d.Panel_RpmCan,
          d.Panel_inlettemp, d.Label_inlettemp_waarde, d.Panel_InjCan, d.Label_InjCan_waarde}) {
        QFont f = p->captionFont();
        const int px = f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 96.0 / 72.0);
        f.setPixelSize(qMax(1, qRound(px * factor)));
        p->setCaptionFont(f);
    }
}

WindowScale TForm1::ScalingViewNeeds()
{
    WindowScale scale;
    scale.current = [this] { return CurrentScale; };
    scale.saved = [this] { return SavedPPI; };
    scale.largestFitting = [this] { return LargestFittingScale(); };
    scale.apply = [this](int ppi) { ApplyScale(ppi); };
    scale.save = [this] {
        if (!WriteScaleSetting(UserFiles::ForProgramIn(ProgramDirectory), CurrentScale))
            return false;
        SavedPPI = CurrentScale;
        return true;
    };
    return scale;
}

ScalingView& TForm1::scalingView() { return optionsView_->scalingView(); }

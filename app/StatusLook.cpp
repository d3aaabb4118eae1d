// SPDX-License-Identifier: GPL-3.0-or-later
// The window's online and offline look: the dashboard's, and the keys and
// views that need the link.
#include "app/TForm1.h"
#include "app/views/DashboardView.h"
#include "app/views/PumpTestView.h"

void TForm1::ShowOnlineState(bool online)
{
    ui.sBitBtn_up_download_F7->setVisible(online);
    if (!online) {
        // The pump test needs the link (EnableFunctionKeys gives F5 only
        // online): an open test view closes as its Close does, rather than
        // show a test "running" that sends nothing.
        if (pumpTestView_->isOpen())
            pumpTestView_->sButton2Click();
        ui.sBitBtn_Pump_test_F5->setEnabled(false);
    }
    dashboardView_->ShowOnline(online);
    // Offline the map files and the options are the user's to work on,
    // whichever way the window went offline (F10, a give-up, a vanished
    // port), unless a view the user opened has the keys.
    if (!online && !OverlayViewOpen())
        EnableFunctionKeys(true);
}

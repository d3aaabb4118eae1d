// SPDX-License-Identifier: GPL-3.0-or-later
// The write preview: what a download changes in the controller, shown and
// asked before anything is written.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTableWidget>

#include "app/WritePreviewDialog.h"
#include "app/views/TransferMenu.h"
#include "harness/Harness.h"

namespace {
// Counts the requests in the simulated device's log that are six bytes long and begin with 'C'.
// The test takes any such request as a settings write reaching the controller, so zero means
// nothing was written.
int wordWritesOf(const Harness& h)
{
    int n = 0;
    for (const auto& e : h.device().log())
        n += e.request.size() == 6 && e.request[0] == 'C';
    return n;
}
} // namespace

TEST(WritePreview, ShowsWhatTheWriteChangesAndWritesOnlyWhenAsked)
{
    // Each case sets whether the controller is read at start, whether a setting is edited, and
    // whether the preview is confirmed. It also gives the summary the preview must show. With
    // "nothing edited" the write is still confirmed, so words are written even though the summary
    // says nothing changes.
    const struct {
        const char* name;
        bool startOffline; // -C: the controller never read
        bool edit;
        bool write;
        const char* summary;
    } cases[] = {
        {"an edit, cancelled", false, true, false, "1 setting will change in the ECU:"},
        {"an edit, written", false, true, true, "1 setting will change in the ECU:"},
        {"nothing edited", false, false, true, "Nothing changes: the ECU holds these settings already."},
        {"never read", true, true, true,
         "The settings in the ECU could not be read first: every setting on screen will be written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString summary;
        QList<QStringList> rows;
        int previews = 0;
        Harness::Options o;
        // "-O" is passed in every case; "-C" is added only for the case that never reads the
        // controller.
        o.args = c.startOffline ? QStringList{"-O", "-C"} : QStringList{"-O"};
        // Stands in for running each modal dialog. Any dialog that is not the write preview is
        // accepted at once. The preview is counted, its summary and the first three columns of
        // every table row are captured, and then it is accepted or rejected as the case says.
        o.execModal = [&](QDialog* d) {
            auto* preview = qobject_cast<WritePreviewDialog*>(d);
            if (!preview)
                return int(QDialog::Accepted);
            ++previews;
            summary = preview->summary->text();
            for (int r = 0; r < preview->changeTable->rowCount(); ++r) {
                QStringList row;
                for (int col = 0; col < 3; ++col)
                    row << preview->changeTable->item(r, col)->text();
                rows << row;
            }
            return int(c.write ? QDialog::Accepted : QDialog::Rejected);
        };
        Harness h(o);
        TForm1& f = h.form();
        if (!c.startOffline)
            StartUp(h);
        // Takes the value the form holds now, which for the read cases is the value read from the
        // controller.
        const int held = f.settings().value(kSlotPumpMax);
        // The edited value always differs from the held one: a held 40 becomes 41, and a held 100
        // becomes 99 rather than 101.
        const int edited = held == 100 ? 99 : held + 1;
        if (c.edit)
            f.settings().setValue(kSlotPumpMax, edited);
        if (c.startOffline)
            f.FormKeyDown(121, false); // online: the Up/Down load menu
        else
            f.sBitBtn_up_download_F7Click();
        // The download click opens the preview through execModal above. The write is sent only if
        // that returns Accepted.
        f.transferMenu().sBitBtn_DownloadClick();
        // Lets the event loop run so that an accepted download can put its requests on the wire
        // before the log is counted.
        h.run(3000);

        EXPECT_EQ(previews, 1);
        EXPECT_EQ(summary, c.summary);
        // A changed row is expected only when a setting was edited and the controller had been
        // read. Without a read there is nothing to compare against: the summary says every setting
        // will be written, and the table stays empty.
        if (c.edit && !c.startOffline) {
            ASSERT_EQ(rows.size(), 1);
            // Each check uses startsWith because the cells may carry text after the name or the
            // number, such as a unit.
            EXPECT_TRUE(rows[0][0].startsWith("max pump current")) << rows[0][0].toStdString();
            EXPECT_TRUE(rows[0][1].startsWith(QString::number(held))) << rows[0][1].toStdString();
            EXPECT_TRUE(rows[0][2].startsWith(QString::number(edited))) << rows[0][2].toStdString();
        } else {
            EXPECT_TRUE(rows.isEmpty());
        }
        // A write appears on the wire exactly when the preview was accepted. On failure, the whole
        // wire log is printed to show what was sent.
        EXPECT_EQ(wordWritesOf(h) > 0, c.write) << h.wire().join(" | ").toStdString();
        if (c.write && c.edit) {
            // Written, the controller holds what is on screen: the next
            // preview has nothing to show.
            ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 10000));
            // Rows must be cleared because execModal appends to them. The summary needs no
            // clearing because the next preview overwrites it.
            rows.clear();
            f.sBitBtn_up_download_F7Click();
            f.transferMenu().sBitBtn_DownloadClick();
            EXPECT_EQ(summary, "Nothing changes: the ECU holds these settings already.");
            EXPECT_TRUE(rows.isEmpty());
        }
    }
}

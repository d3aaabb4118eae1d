// SPDX-License-Identifier: GPL-3.0-or-later
#include "harness/Harness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>

// port_ is built from clock_ and device_, which are declared before it and so already exist.
Harness::Harness(Options options) : port_(clock_, device_)
{
    // The program folder holds what the program ships beside itself.
    QFile::copy(QStringLiteral(QTX_DATA_DIR "/Can_preset_QTX.mmu"), dir() + QStringLiteral("Can_preset_QTX.mmu"));
    // Runs after the shipped preset is copied and before the window exists, so it can change files
    // and device state the window reads while it starts.
    if (options.before)
        options.before(*this);
    FormPlatform p;
    p.clock = &clock_;
    p.port = &port_;
    p.boxes = &modalBoxes_;
    // Each modal run is counted; without a test's own function the dialog is answered 1 without
    // being shown.
    p.execModal = [this, exec = options.execModal](QDialog* d) {
        ++modalRuns;
        return exec ? exec(d) : 1;
    };
    p.availableGeometry = [screen = options.screen] { return screen; };
    p.serialPortDetails = options.serialPortDetails;
    // Records what the dialog was opened with, runs whileDialogOpen as a real dialog's loop would,
    // then answers nextFile (empty means cancelled).
    p.chooseFile = [this](bool save, const QString& folder, const QString& name) {
        fileChoices.append({save, folder, name});
        if (whileDialogOpen)
            whileDialogOpen();
        return nextFile;
    };
    // Both pickers share one recording, so fileChoices lists their calls in one order.
    p.chooseDbcFile = p.chooseFile;
    p.openDocument = [this](const QString& path, const OpenFailed& failed) {
        openedDocuments << path;
        if (!openFailure.isEmpty())
            failed(openFailure);
    };
    p.programDirectory = dir();
    p.recordingsFolder = dir() + QStringLiteral("recordings");
    p.shippedFiles = ShippedFiles({dir(), shareDir()});
    p.args = options.args;
    p.simulated = options.simulated;
    p.mapFile = options.mapFile;
    form_ = std::make_unique<TForm1>(p);
    if (options.show)
        show();
}

Harness::~Harness()
{
    // The window goes first, while the clock, port, device and boxes it was built with still
    // exist.
    form_.reset();
}

int Harness::Boxes::show(MsgIcon icon, const QString& text, int buttons, QPoint topLeft)
{
    if (h_.whileDialogOpen)
        h_.whileDialogOpen();
    // whileDialogOpen runs before the box is recorded and answered, as it would while a real box
    // is up.
    return h_.boxes_.showNamed(icon, text, buttons, topLeft, captions_);
}

void Harness::show() { form_->show(); }

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

bool Polling(const Harness& h)
{
    const QStringList w = h.wire();
    // Polling means at least two requests were sent and the last two were both "D".
    return w.size() >= 2 && w.last() == "D" && w[w.size() - 2] == "D";
}

void StartUp(Harness& h)
{
    ASSERT_TRUE(h.runUntil([&] { return Polling(h); }, 5000)) << h.wire().join(" | ").toStdString();
}

QStringList Harness::wire() const
{
    QStringList out;
    for (const auto& e : device_.log()) {
        // Single bytes from 'A' to 'z' are shown as text, so "V" stays "V". Any other request,
        // including a lone 0x82, is shown as spaced hex.
        if (e.request.size() == 1 && e.request[0] >= 'A' && e.request[0] <= 'z')
            out << QString::fromLatin1(e.request);
        else
            out << Hex(e.request);
    }
    return out;
}

QString Harness::functionKeys() const
{
    const MainWindowUi& ui = form_->ui;
    QString s;
    for (const QPushButton* b : {ui.sBitBtn_openfile_F2, ui.sBitBtn_savefile_F3, ui.sBitBtn_options_F4,
                                 ui.sBitBtn_Pump_test_F5, ui.sBitBtn_up_download_F7})
        s += b->isEnabled() ? '1' : '0';
    return s;
}

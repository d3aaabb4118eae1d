// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WritePreviewDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Builds the whole dialog from `changes`; the caller reads Write or Cancel from exec's Accepted or
// Rejected.
WritePreviewDialog::WritePreviewDialog(const std::vector<SettingChange>& changes, bool controllerRead,
                                       QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WritePreviewDialog"));
    setWindowTitle(QStringLiteral("Write to the ECU"));
    auto* layout = new QVBoxLayout(this);

    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    // The "not read" text takes precedence over any changes passed. Otherwise the count decides: 0
    // gives "Nothing changes", 1 gives the singular line, and 3 gives "3 settings will change in
    // the ECU:".
    if (!controllerRead)
        summary->setText(QStringLiteral("The settings in the ECU could not be read first: every setting on screen "
                                        "will be written."));
    else if (changes.empty())
        summary->setText(QStringLiteral("Nothing changes: the ECU holds these settings already."));
    else if (changes.size() == 1)
        summary->setText(QStringLiteral("1 setting will change in the ECU:"));
    else
        summary->setText(QStringLiteral("%1 settings will change in the ECU:").arg(changes.size()));
    layout->addWidget(summary);

    // One row per change with three columns; the rows cannot be edited or selected, so the table
    // only shows.
    changeTable = new QTableWidget(int(changes.size()), 3, this);
    changeTable->setObjectName(QStringLiteral("changeTable"));
    changeTable->setHorizontalHeaderLabels(
        {QStringLiteral("Setting"), QStringLiteral("In the ECU"), QStringLiteral("To write")});
    changeTable->verticalHeader()->setVisible(false);
    changeTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    changeTable->setSelectionMode(QAbstractItemView::NoSelection);
    for (int row = 0; row < int(changes.size()); ++row) {
        const SettingChange& c = changes[size_t(row)];
        changeTable->setItem(row, 0, new QTableWidgetItem(c.name));
        changeTable->setItem(row, 1, new QTableWidgetItem(c.controller));
        changeTable->setItem(row, 2, new QTableWidgetItem(c.toWrite));
    }
    changeTable->resizeColumnsToContents();
    changeTable->horizontalHeader()->setStretchLastSection(true);
    // With no changes the table is hidden, so the not-read and nothing-changes cases show only the
    // summary; stretch 1 gives any extra height to the table.
    changeTable->setVisible(!changes.empty());
    layout->addWidget(changeTable, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button_Write = new QPushButton(QStringLiteral("&Write"), this);
    Button_Write->setObjectName(QStringLiteral("Button_Write"));
    Button_Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    buttons->addWidget(Button_Write);
    buttons->addWidget(Button_Cancel);
    layout->addLayout(buttons);
    connect(Button_Write, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing is written by an Enter meant for something else.
    Button_Cancel->setDefault(true);
    // Cancel holds both the default role and the focus, so Enter or Space alone never writes.
    Button_Cancel->setFocus();
    // 460×120 with no rows, 560×360 with rows; the caller scales the window afterwards.
    resize(changes.empty() ? QSize(460, 120) : QSize(560, 360));
}

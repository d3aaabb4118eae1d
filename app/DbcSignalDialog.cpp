// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DbcSignalDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/MapFileDialog.h"
#include "settings/DbcFile.h"
#include "settings/DbcSignals.h"

namespace {
constexpr int kNameRole = Qt::UserRole;

QString bitsText(const DbcSignal& s)
{
    return QStringLiteral("%1|%2@%3%4")
        .arg(s.startBit)
        .arg(s.length)
        .arg(s.motorola ? 0 : 1)
        .arg(s.isSigned ? QLatin1Char('-') : QLatin1Char('+'));
}

QString multiplexText(const DbcSignal& s)
{
    if (s.multiplexor)
        return QStringLiteral("multiplexor");
    if (s.multiplexValue)
        return QStringLiteral("when %1").arg(*s.multiplexValue);
    return QString();
}
} // namespace

DbcSignalDialog::DbcSignalDialog(const DbcFile& file, int definition, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DbcSignalDialog"));
    setWindowTitle(QStringLiteral("Import from DBC"));
    auto* layout = new QVBoxLayout(this);

    signalTree = new QTreeWidget(this);
    signalTree->setObjectName(QStringLiteral("signalTree"));
    signalTree->setHeaderLabels({QStringLiteral("Message / signal"), QStringLiteral("CAN Id"), QStringLiteral("Bits"),
                                 QStringLiteral("Factor"), QStringLiteral("Unit"), QStringLiteral("Mode")});
    signalTree->setRootIsDecorated(true);
    signalTree->setUniformRowHeights(true);
    for (const DbcMessage& m : file.messages) {
        auto* message = new QTreeWidgetItem(signalTree);
        message->setText(0, m.name);
        message->setText(1, QStringLiteral("0x") + QString::number(m.id, 16).toUpper() +
                                (m.extended ? QStringLiteral(" (29-bit)") : QString()));
        message->setData(0, kNameRole, m.name);
        message->setFlags(Qt::ItemIsEnabled); // a message is no choice
        for (const DbcSignal& s : m.signalList) {
            auto* item = new QTreeWidgetItem(message);
            item->setText(0, s.name);
            item->setText(2, bitsText(s));
            item->setText(3, QString::number(s.factor, 'g', 10) +
                                 (s.offset != 0 ? QStringLiteral(" + %1").arg(s.offset) : QString()));
            item->setText(4, s.unit);
            item->setText(5, multiplexText(s));
            item->setData(0, kNameRole, s.name);
            if (!s.comment.isEmpty())
                item->setToolTip(0, s.comment);
        }
    }
    signalTree->expandAll();
    for (int c = 0; c < signalTree->columnCount(); ++c)
        signalTree->resizeColumnToContents(c);
    layout->addWidget(signalTree, 1);

    auto* row = new QHBoxLayout;
    auto* as = new QLabel(QStringLiteral("Fill the definition of :"), this);
    definitionList = new QComboBox(this);
    definitionList->setObjectName(QStringLiteral("definitionList"));
    for (CanSignal signal : kCanSignals)
        definitionList->addItem(CanSignalTitle(signal));
    definitionList->setCurrentIndex(qBound(0, definition, 2));
    row->addWidget(as);
    row->addWidget(definitionList);
    row->addStretch(1);
    layout->addLayout(row);

    QStringList notRead;
    for (const DbcProblem& p : file.problems)
        notRead << p.text();
    problems = new QLabel(this);
    problems->setObjectName(QStringLiteral("problems"));
    problems->setWordWrap(true);
    problems->setText(notRead.isEmpty() ? QString()
                                        : QStringLiteral("Not read from the file:\n") + notRead.join(QLatin1Char('\n')));
    problems->setVisible(!notRead.isEmpty());
    layout->addWidget(problems);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Import"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(signalTree, &QTreeWidget::currentItemChanged, this, &DbcSignalDialog::updateOk);
    connect(signalTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (choice())
            accept();
    });
    updateOk();
    resize(620, 420);
}

std::optional<DbcSignalChoice> DbcSignalDialog::choice() const
{
    const QTreeWidgetItem* item = signalTree->currentItem();
    if (!item || !item->parent())
        return std::nullopt;
    return DbcSignalChoice{item->parent()->data(0, kNameRole).toString(), item->data(0, kNameRole).toString(),
                           definitionList->currentIndex()};
}

bool DbcSignalDialog::select(const QString& message, const QString& signal)
{
    for (int m = 0; m < signalTree->topLevelItemCount(); ++m) {
        QTreeWidgetItem* msg = signalTree->topLevelItem(m);
        if (msg->data(0, kNameRole).toString() != message)
            continue;
        for (int s = 0; s < msg->childCount(); ++s) {
            if (msg->child(s)->data(0, kNameRole).toString() == signal) {
                signalTree->setCurrentItem(msg->child(s));
                return true;
            }
        }
    }
    return false;
}

void DbcSignalDialog::updateOk() { buttons->button(QDialogButtonBox::Ok)->setEnabled(choice().has_value()); }

QString ChooseDbcFile(QWidget* parent, bool save, const QString& folder, const QString& defaultName)
{
    QFileDialog dialog(parent);
    dialog.setWindowTitle(save ? QStringLiteral("Export as DBC") : QStringLiteral("Import from DBC"));
    dialog.setNameFilters({QStringLiteral("DBC files (*.dbc)"), QStringLiteral("All files (*)")});
    dialog.setDirectory(folder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("dbc"));
    if (save && !defaultName.isEmpty())
        dialog.selectFile(defaultName);
    return RunFileDialog(dialog, parent);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CompareView.h"
#include "app/views/ViewKit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "settings/SettingsCatalogue.h"

namespace {
const QString kDiffersMark(QChar(0x2260)); // ≠
} // namespace

CompareView::CompareView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CompareView"));
    CloseOnEscape(this);
    Table_compare = new QTableWidget(0, 4, this);
    Table_compare->setObjectName(QStringLiteral("Table_compare"));
    Table_compare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table_compare->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table_compare->setSelectionMode(QAbstractItemView::SingleSelection);
    Table_compare->verticalHeader()->setVisible(false);
    Table_compare->verticalHeader()->setDefaultSectionSize(20);
    Table_compare->setAlternatingRowColors(true);
    QHeaderView* header = Table_compare->horizontalHeader();
    header->setSectionResizeMode(MarkColumn, QHeaderView::Fixed);
    header->resizeSection(MarkColumn, 24);
    header->setSectionResizeMode(SettingColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(FirstColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(SecondColumn, QHeaderView::Stretch);

    CheckBox_only_differences = new QCheckBox(QStringLiteral("Only differences"), this);
    CheckBox_only_differences->setObjectName(QStringLiteral("CheckBox_only_differences"));
    connect(CheckBox_only_differences, &QCheckBox::toggled, this, &CompareView::showOnlyDifferences);

    Label_compare_summary = new QLabel(this);
    Label_compare_summary->setObjectName(QStringLiteral("Label_compare_summary"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(Label_compare_summary, 1);
    bar->addWidget(CheckBox_only_differences);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(Table_compare, 1);
}

void CompareView::setSettings(const SettingsWords& first, const QString& firstCaption, const SettingsWords& second,
                              const QString& secondCaption, const QStringList& presetNames)
{
    const std::vector<SettingComparison> rows = CompareSettings(first, second, presetNames);
    Table_compare->setHorizontalHeaderLabels({QString(), QStringLiteral("Setting"), firstCaption, secondCaption});
    Table_compare->setRowCount(int(rows.size()));
    differences_ = 0;
    // Marked by a sign and in the skin's accent, so it shows in any look.
    const QColor accent = palette().color(QPalette::Link);
    for (int r = 0; r < int(rows.size()); ++r) {
        const SettingComparison& row = rows[size_t(r)];
        differences_ += row.differs;
        const QString texts[] = {row.differs ? kDiffersMark : QString(), row.label, row.first, row.second};
        for (int c = MarkColumn; c <= SecondColumn; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setData(DiffersRole, row.differs);
            if (row.differs) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setForeground(accent);
            }
            if (c == MarkColumn)
                item->setTextAlignment(Qt::AlignCenter);
            Table_compare->setItem(r, c, item);
        }
    }
    Label_compare_summary->setText(differences_ == 0   ? QStringLiteral("All settings are equal")
                                   : differences_ == 1 ? QStringLiteral("1 setting differs")
                                                       : QStringLiteral("%1 settings differ").arg(differences_));
    showOnlyDifferences(CheckBox_only_differences->isChecked());
}

void CompareView::showOnlyDifferences(bool only)
{
    for (int r = 0; r < Table_compare->rowCount(); ++r)
        Table_compare->setRowHidden(r, only && !Table_compare->item(r, MarkColumn)->data(DiffersRole).toBool());
}

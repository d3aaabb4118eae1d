// SPDX-License-Identifier: GPL-3.0-or-later
// Renders one quick-start guide from its HTML source into the PDF that F1 opens.
//
//   qtx-helpgen <input.html> <output.pdf>
//
// Runs at build time without a display (QT_QPA_PLATFORM=offscreen).
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>

namespace {

// The family the rest of the program uses for Arial.
const char* const kFontFamily = "Liberation Sans";

// Qt breaks a page between any two lines of text, inside table rows too, and
// leaves a heading alone at the foot of a page. The guides read better when a
// table row stays whole (a long table is continued on the next page under a
// repeated header row) and a heading stays with what follows it.
//
// Each pass fixes the first such place on a fresh copy of the document: the
// layout Qt updates after an edit is not reliable enough to judge (or even
// draw) the next place by. Each fix moves content down, so it settles.
class Paginator
{
public:
    Paginator(QPaintDevice& device, const QSizeF& pageSize)
        : device_(device)
        , pageSize_(pageSize)
    {
    }

    std::unique_ptr<QTextDocument> run(const QTextDocument& source)
    {
        std::unique_ptr<QTextDocument> doc(source.clone());
        takeOverHeaderRows(*doc);
        doc = laidOut(*doc);
        for (int pass = 0; pass < 1000; ++pass) {
            doc_ = doc.get();
            if (!fixFirst())
                break;
            doc = laidOut(*doc);
        }
        doc_ = nullptr;
        return doc;
    }

private:
    // Qt repeats a table's header rows on every page the table's frame
    // touches, even when only its bottom border spills over. Header rows are
    // repeated here by splitting tables instead.
    static constexpr int kHeaderRows = QTextFormat::UserProperty + 1;

    static void takeOverHeaderRows(QTextDocument& doc)
    {
        for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(frame)) {
                QTextTableFormat format = table->format();
                format.setProperty(kHeaderRows, format.headerRowCount());
                format.setHeaderRowCount(0);
                table->setFormat(format);
            }
        }
    }

    static int headerRows(QTextTable* table) { return qMax(0, table->format().intProperty(kHeaderRows)); }

    std::unique_ptr<QTextDocument> laidOut(const QTextDocument& source) const
    {
        std::unique_ptr<QTextDocument> doc(source.clone());
        doc->documentLayout()->setPaintDevice(&device_);
        doc->setPageSize(pageSize_);
        return doc;
    }

    struct Span {
        qreal top = std::numeric_limits<qreal>::max();
        qreal bottom = std::numeric_limits<qreal>::lowest();
        void add(const Span& s)
        {
            top = qMin(top, s.top);
            bottom = qMax(bottom, s.bottom);
        }
    };

    int pageOf(qreal y) const { return int(std::floor(y / pageSize_.height())); }

    Span line(const QTextBlock& block, bool first) const
    {
        const QRectF rect = doc_->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0)
            return {rect.top(), rect.bottom()};
        const QTextLine l = layout->lineAt(first ? 0 : layout->lineCount() - 1);
        const qreal top = rect.top() - layout->boundingRect().top() + l.y();
        return {top, top + l.height()};
    }

    Span row(QTextTable* table, int r) const
    {
        Span s;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            s.add(line(cell.firstCursorPosition().block(), true));
            s.add(line(cell.lastCursorPosition().block(), false));
        }
        return s;
    }

    Span firstLineOfRow(QTextTable* table, int r) const
    {
        Span s;
        for (int c = 0; c < table->columns(); ++c)
            s.add(line(table->cellAt(r, c).firstCursorPosition().block(), true));
        return s;
    }

    bool crossesPage(const Span& s) const
    {
        return s.bottom - s.top < pageSize_.height() * 0.8 && pageOf(s.top + 0.5) != pageOf(s.bottom - 0.5);
    }

    template <typename Format>
    static bool breaksBefore(const Format& format)
    {
        return format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
    }

    static void breakBefore(const QTextBlock& block)
    {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(format);
    }

    // A heading (or run of headings) must share its page with the first line
    // of what follows it.
    bool keepHeadingWith(const QTextBlock& heading, const Span& next)
    {
        if (!heading.isValid() || breaksBefore(heading.blockFormat()))
            return false;
        if (pageOf(line(heading, true).top + 0.5) == pageOf(next.top + 0.5))
            return false;
        breakBefore(heading);
        return true;
    }

    void splitTable(QTextTable* table, int at)
    {
        const int rows = table->rows();
        const int columns = table->columns();
        const int header = qBound(0, headerRows(table), at);
        QTextTableFormat format = table->format();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);

        QTextCursor cursor(doc_);
        cursor.setPosition(table->lastPosition() + 1);
        QTextTable* rest = cursor.insertTable(header + rows - at, columns, format);
        auto copyRow = [&](int from, int to) {
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell source = table->cellAt(from, c);
                QTextTableCell target = rest->cellAt(to, c);
                target.setFormat(source.format());
                QTextCursor selection = source.firstCursorPosition();
                selection.setPosition(source.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                QTextCursor into = target.firstCursorPosition();
                into.setBlockFormat(source.firstCursorPosition().blockFormat());
                into.insertFragment(selection.selection());
            }
        };
        for (int r = 0; r < header; ++r)
            copyRow(r, r);
        for (int r = at; r < rows; ++r)
            copyRow(r, header + r - at);
        table->removeRows(at, rows - at);
    }

    bool fixTable(QTextTable* table, const QTextBlock& heading)
    {
        const int header = headerRows(table);
        if (table->rows() <= header)
            return false;
        if (keepHeadingWith(heading, firstLineOfRow(table, 0)))
            return true;
        for (int r = header; r < table->rows(); ++r) {
            Span span = row(table, r);
            if (r > header) {
                if (!crossesPage(span))
                    continue;
                splitTable(table, r);
                return true;
            }
            // The header and the first row go together: move the whole table
            // (with its heading) down.
            span.add(row(table, 0));
            if (!crossesPage(span))
                continue;
            if (heading.isValid()) {
                if (breaksBefore(heading.blockFormat()))
                    continue; // as far down as it goes
                breakBefore(heading);
                return true;
            }
            if (breaksBefore(table->format()))
                continue;
            QTextTableFormat format = table->format();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            table->setFormat(format);
            return true;
        }
        return false;
    }

    bool fixFirst()
    {
        QTextBlock heading; // first of the headings just passed
        for (auto it = doc_->rootFrame()->begin(); !it.atEnd(); ++it) {
            if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
                if (fixTable(table, heading))
                    return true;
                heading = QTextBlock();
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (!block.isValid() || block.text().trimmed().isEmpty())
                continue;
            if (block.blockFormat().headingLevel() > 0) {
                if (!heading.isValid())
                    heading = block;
                continue;
            }
            if (keepHeadingWith(heading, line(block, true)))
                return true;
            heading = QTextBlock();
        }
        return false;
    }

    QPaintDevice& device_;
    const QSizeF pageSize_;
    QTextDocument* doc_ = nullptr;
};

// Lays the document out on the writer's pages and prints each one with a
// footer: the guide's title on the left, "page / pages" on the right.
bool printPages(const QTextDocument& source, QPdfWriter& writer, QPainter& painter, const QString& title)
{
    const qreal width = writer.width();
    const qreal footerHeight = 9.0 / 25.4 * writer.resolution();
    const qreal bodyHeight = writer.height() - footerHeight;

    const std::unique_ptr<QTextDocument> paged = Paginator(writer, QSizeF(width, bodyHeight)).run(source);
    QTextDocument& document = *paged;
    const int pages = document.pageCount();
    if (pages < 1)
        return false;

    const QFont footerFont(QFont(QString::fromLatin1(kFontFamily), 8), &writer);
    const qreal lineY = bodyHeight + footerHeight * 0.35;
    const QRectF textRect(0, lineY, width, footerHeight - footerHeight * 0.35);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.save();
        painter.translate(0, -page * bodyHeight);
        document.drawContents(&painter, QRectF(0, page * bodyHeight, width, bodyHeight));
        painter.restore();

        painter.save();
        painter.setFont(footerFont);
        painter.setPen(QPen(QColor(0x99, 0x99, 0x99), 0));
        painter.drawLine(QPointF(0, lineY), QPointF(width, lineY));
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1 / %2").arg(page + 1).arg(pages));
        painter.restore();
    }
    return true;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "qtx-helpgen: %s\n", qPrintable(message));
    return 1;
}

// Two builds of one commit make the same bytes: the date is the commit's
// (SOURCE_DATE_EPOCH) where the build gives one. Qt writes the time as
// D:yyyyMMddhhmmssZ in UTC (main sets TZ for it); the new date has
// the same length, so the offsets in the file's index stay right.
bool setCreationDate(QByteArray& pdf)
{
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (!ok)
        return true;
    static const QRegularExpression written(QStringLiteral("/CreationDate \\(D:\\d{14}Z\\)"));
    const QRegularExpressionMatch m = written.match(QString::fromLatin1(pdf));
    if (!m.hasMatch())
        return false;
    const QByteArray date = "/CreationDate (D:"
                            + QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC).toString("yyyyMMddhhmmss").toLatin1()
                            + "Z)";
    pdf.replace(m.capturedStart(), m.capturedLength(), date);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's PDF writer lists the fonts in hash order: a seed of its own per
    // run would give each build other bytes.
    QHashSeed::setDeterministicGlobalSeed();
    // Dates in UTC, whatever the build machine's zone.
    qputenv("TZ", "UTC");
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: qtx-helpgen <input.html> <output.pdf>"));
    const QString inputPath = args.at(1);
    const QString outputPath = args.at(2);

    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(inputPath, input.errorString()));
    const QString html = QString::fromUtf8(input.readAll());
    input.close();
    if (html.trimmed().isEmpty())
        return fail(QStringLiteral("%1 is empty").arg(inputPath));

    QTextDocument document;
    document.setDefaultFont(QFont(QString::fromLatin1(kFontFamily), 10));
    document.setDocumentMargin(0);
    document.setHtml(html);
    if (document.isEmpty())
        return fail(QStringLiteral("%1 holds no text").arg(inputPath));
    const QString metaTitle = document.metaInformation(QTextDocument::DocumentTitle);
    const QString title = metaTitle.isEmpty() ? QFileInfo(outputPath).completeBaseName() : metaTitle;

    // Made in memory: its date is set before it is written.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 15, 20, 12), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("qtx-tool"));
        writer.setTitle(title);

        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("cannot start a PDF in %1").arg(outputPath));
        const bool printed = printPages(document, writer, painter, title);
        painter.end();
        if (!printed)
            return fail(QStringLiteral("%1 lays out to no pages").arg(inputPath));
    }
    QByteArray bytes = pdf.data();
    if (!setCreationDate(bytes))
        return fail(QStringLiteral("no creation date to set in %1").arg(outputPath));

    // Written through our own file so that a folder we cannot write to is an
    // error here rather than a silently missing PDF.
    QFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write %1: %2").arg(outputPath, output.errorString()));
    const bool written = output.write(bytes) == bytes.size() && output.flush();
    output.close();
    if (!written) {
        output.remove();
        return fail(QStringLiteral("error writing %1: %2").arg(outputPath, output.errorString()));
    }

    QFile check(outputPath);
    if (!check.open(QIODevice::ReadOnly) || !check.read(5).startsWith("%PDF-")) {
        check.remove();
        return fail(QStringLiteral("no PDF was produced in %1").arg(outputPath));
    }
    return 0;
}

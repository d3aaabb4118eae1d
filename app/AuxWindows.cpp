// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AuxWindows.h"
#include "app/views/ViewKit.h"

#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <tuple>

#include "app/ProgramInfo.h"
#include "platform/DiagnosticsLog.h"
#include "widgets/Fonts.h"
#include "widgets/Gauges.h"
#include "platform/UserFiles.h"

namespace {
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText); // keep runs of spaces as typed
    l->move(x, y);
    return l;
}

// The splash picture as designed: an orange field with the product mark and a pump.
constexpr QSize kSplashPicture(939, 251);

// The splash picture at `size`, drawn anew rather than stretched, so it is
// as sharp at a larger scale.
QPixmap splashPicture(const QSize& size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(qreal(size.width()) / kSplashPicture.width(), qreal(size.height()) / kSplashPicture.height());
    const QRect field(QPoint(), kSplashPicture);
    QLinearGradient g(0, 0, field.width(), field.height());
    g.setColorAt(0.0, QColor(255, 150, 40));
    g.setColorAt(1.0, QColor(230, 110, 0));
    p.fillRect(field, g);

    // A dark band behind the mark.
    p.fillRect(QRect(0, 26, field.width(), 140), QColor(60, 60, 60, 215));
    PictureButton::paintImage(p, QRectF(40, 36, 120, 120), PictureButton::FuelPumpWhite);

    p.setPen(Qt::white);
    p.setFont(ArialPx(64, true));
    p.drawText(QRect(190, 36, 600, 76), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Q-TX"));
    p.setFont(ArialPx(26, false));
    p.setPen(QColor(255, 160, 64));
    p.drawText(QRect(192, 112, 600, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Fuel pump controller"));
    return pm;
}

// Shows the splash picture at whatever size the window's scale gives it.
class SplashImage : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setPixmap(splashPicture(size()));
    }
};
} // namespace

// ------------------------------------------------------------------ splash

TOKBottomDlg_openingsscherm::TOKBottomDlg_openingsscherm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("OKBottomDlg_openingsscherm"));
    setProperty("skin", QStringLiteral("splash"));
    setFixedSize(937, 250);
    // Orange, from the skin.
    setAttribute(Qt::WA_StyledBackground);

    Image1 = new SplashImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(QRect(QPoint(), kSplashPicture));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(splashPicture(kSplashPicture));

    const QFont labelFont = ArialPx(12, true);
    auto whiteLabel = [&](const char* name, const QString& text, int x, int y) {
        QLabel* l = label(this, name, text, x, y);
        l->setFont(labelFont);
        l->resize(440, 16);
        return l;
    };
    Label1 = whiteLabel("Label1", QStringLiteral("..."), 9, 202);
    Label3 = whiteLabel("Label3", QStringLiteral("Version:"), 9, 222);
    Label_versie = whiteLabel("Label_versie", kVersionLabel, 67, 223);
    Label_versie->resize(100, 16);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(465, 215, 52, 22);
    OKBtn->setFont(ArialPx(12, false));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, &TOKBottomDlg_openingsscherm::Timer1Timer);
    Timer1->start();
}

void TOKBottomDlg_openingsscherm::Timer1Timer() { done(QDialog::Accepted); }

void TOKBottomDlg_openingsscherm::reject() { accept(); }

void TOKBottomDlg_openingsscherm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

// -------------------------------------------------------- mode information

TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form3"));
    CloseOnEscape(this);
    setWindowTitle(QStringLiteral("Mode on input signals info:"));
    resize(710, 534);
    setAutoFillBackground(true); // the skin's window colour, 3947580
    setFont(ArialPx(13, false));

    sMemo1 = new QPlainTextEdit(this);
    sMemo1->setObjectName(QStringLiteral("sMemo1"));
    sMemo1->setReadOnly(true);
    sMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    sMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sMemo1->setPlainText(QStringList{
        QStringLiteral("Mode 0:"),
        QStringLiteral("Injector signal - active low"),
        QStringLiteral("If input continuous low - Max pump control"),
        QStringLiteral("If input continuous high - Min pump control"),
        QStringLiteral("Enable pin is activating pump - Signal low is active"),
        QStringLiteral("No action to CAN signals"),
        QString(),
        QStringLiteral("Mode 1:"),
        QStringLiteral("PWM signal - active high"),
        QStringLiteral("If input continuous high - Max pump control"),
        QStringLiteral("If input contionus low - Min pump control"),
        QStringLiteral("Enable pin is activating pump - Signal low is active"),
        QStringLiteral("No action to CAN signals"),
        QString(),
        QStringLiteral("Mode 2:"),
        QStringLiteral("PWM based on CAN message RPM and Injection time"),
        QStringLiteral("CAN time out after 100ms"),
        QStringLiteral("Enable pin is activating pump - Signal low is active"),
        QStringLiteral("If CAN connection is lost - Min pump control (if pump was enabled)"),
        QString(),
        QStringLiteral("Mode 3:"),
        QStringLiteral("PWM based on CAN message RPM and Injection time"),
        QStringLiteral("CAN time out after 100ms"),
        QStringLiteral("Pump enable signal CAN-bus controlled"),
        QStringLiteral("If CAN connection is lost - Max pump control (if pump was enabled)"),
    }.join(QLatin1Char('\n')));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sMemo1);
}

// --------------------------------------------------------------- shortcuts

TForm5::TForm5(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form5"));
    setProperty("skin", QStringLiteral("shortcuts"));
    setWindowTitle(QStringLiteral("Shortcuts commands"));
    // A fixed size leaves a window manager nothing to maximise.
    setFixedSize(302, 357);
    move(529, 280);
    setAutoFillBackground(true);
    // 8 points: the keys column is 52 pixels wide.
    setFont(ArialPx(11, true));

    struct Row {
        int top;
        const char* keys;
        const char* text;
    };
    // Keys at x 8, the arrow at 60, the description at 85, each as wide as
    // its column, so a larger scale has room for the text.
    auto addRow = [this](const Row& r) {
        QList<QLabel*> row;
        for (const auto& [x, w, text] :
             {std::tuple{8, 50, QString::fromLatin1(r.keys)}, std::tuple{60, 24, QStringLiteral("--->")},
              std::tuple{85, 212, QString::fromLatin1(r.text)}}) {
            QLabel* l = label(this, "", text, x, r.top);
            l->resize(w, 16);
            row << l;
        }
        return row;
    };
    auto heading = [this](const char* name, const QString& text, int top) {
        QLabel* l = label(this, name, text, 8, top);
        l->setProperty("heading", true);
        l->resize(286, 16);
        return l;
    };

    // The function keys fill the upper part, above the ALT shortcuts.
    Label_function_keys = heading("Label_function_keys", QStringLiteral("Function keys"), 8);
    const Row keys[] = {
        {28, "F1", "Help"},      {44, "F2", "Open file"},          {60, "F3", "Save file"},
        {76, "F4", "Settings"},  {92, "F5", "Pump test"},          {108, "F6", "Compare settings"},
        {124, "F7", "Up/Download & Lock"}, {140, "F8", "Record live data"}, {156, "F9", "Plot live data"},
        {172, "F10", "Online / Offline"},
    };
    for (const Row& r : keys) {
        const QList<QLabel*> row = addRow(r);
        for (int i = 0; i < row.size(); ++i)
            row[i]->setObjectName(QStringLiteral("Label_%1_%2").arg(QLatin1String(r.keys)).arg(i + 1));
        functionKeyRows << row;
    }
    Label_alt_keys = heading("Label_alt_keys", QStringLiteral("ALT shortcuts"), 196);

    const Row rows[] = {
        {216, "ALT + S", "Upload         System to PC"},
        {232, "ALT + P", "Download    PC to System"},
        {256, "ALT + L", "Lock Program in System"},
        {287, "ALT + F4", "Close active window"},
    };
    for (const Row& r : rows) {
        const QList<QLabel*> row = addRow(r);
        // "ALT + S" names its labels Label_ALT_S_1 to _3.
        const QString keys =
            QString::fromLatin1(r.keys).remove(QLatin1Char(' ')).replace(QLatin1Char('+'), QLatin1Char('_'));
        for (int i = 0; i < row.size(); ++i)
            row[i]->setObjectName(QStringLiteral("Label_%1_%2").arg(keys).arg(i + 1));
        altKeyRows << row;
    }

    // Where the log is, for a report to support; a click opens the folder.
    Label_log = heading("Label_log", QStringLiteral("Log for support"), 312);
    const QString folder = DiagnosticsLogFolder();
    Label_log_folder = label(this, "Label_log_folder", QString(), 8, 332);
    Label_log_folder->resize(286, 16);
    const QString shown = Label_log_folder->fontMetrics().elidedText(FolderForDisplay(folder), Qt::ElideMiddle, 286);
    Label_log_folder->setTextFormat(Qt::RichText);
    Label_log_folder->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                  .arg(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded), shown.toHtmlEscaped()));
    // Opened by the main window, which says so when the desktop cannot.
    connect(Label_log_folder, &QLabel::linkActivated, this,
            [this, folder] { emit logFolderRequested(folder); });
    Label_log_folder->setToolTip(QDir::toNativeSeparators(folder));
}

void TForm5::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1)
        emit helpRequested();
    QWidget::keyPressEvent(event);
}

// ------------------------------------------------------------- preset grid

TForm9::TForm9(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Form9"));
    resize(963, 475);
    move(184, 183);
    setFont(ArialPx(12, false));

    AdvStringGrid_XLS_data = new QTableWidget(2, 39, this);
    QTableWidget* grid = AdvStringGrid_XLS_data;
    grid->setObjectName(QStringLiteral("AdvStringGrid_XLS_data"));
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->horizontalHeader()->setVisible(false);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(20);

    // Row 0 holds the column titles; the one preset row stays empty until the
    // preset file is read.
    QStringList titles = {QStringLiteral("Nr"), QStringLiteral("Name"), QStringLiteral("Remark")};
    const QStringList fields = {
        QStringLiteral("Id"),          QStringLiteral("Type"),          QStringLiteral("Byteorder"),
        QStringLiteral("Mode"),        QStringLiteral("Startbit"),      QStringLiteral("Length"),
        QStringLiteral("Factor"),      QStringLiteral("Mode Format"),   QStringLiteral("Mode Startbit"),
        QStringLiteral("Mode Length"), QStringLiteral("Mode Num"),      QStringLiteral("Free"),
    };
    for (const QString& signal : {QStringLiteral("Rpm"), QStringLiteral("Inj"), QStringLiteral("Pump")}) {
        for (const QString& f : fields)
            titles << signal + QLatin1Char(' ') + f;
    }
    for (int c = 0; c < titles.size(); ++c) {
        auto* title = new QTableWidgetItem(titles[c]);
        title->setToolTip(titles[c]); // the narrow columns cut most titles
        grid->setItem(0, c, title);
        grid->setItem(1, c, new QTableWidgetItem(QString()));
    }
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, c == 0 ? 30 : c == 1 ? 200 : c == 2 ? 100 : 50);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
}

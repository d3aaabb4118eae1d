// SPDX-License-Identifier: GPL-3.0-or-later
// The painted and edit stand-ins: gradient panel, identifier edit, list
// selection rule and progress gauge.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "widgets/GradientPanel.h"
#include "widgets/Widgets.h"

namespace {
// The grab is converted to ARGB32 so pixelColor reads every image in the same format.
QImage grabbed(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// Colours drawn through gradients and antialiasing: allow a little slack.
void expectNear(QColor actual, QColor expected, const char* where)
{
    EXPECT_NEAR(actual.red(), expected.red(), 16) << where;
    EXPECT_NEAR(actual.green(), expected.green(), 16) << where;
    EXPECT_NEAR(actual.blue(), expected.blue(), 16) << where;
}

void click(QWidget& w, QPoint press, QPoint release)
{
    // Press and release are sent straight to the widget with no event loop, at separate points, so
    // the release point alone decides whether a click counts.
    QMouseEvent down(QEvent::MouseButtonPress, press, w.mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, release, w.mapToGlobal(release), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(&w, &up);
}
} // namespace

TEST(WinColor, ConvertsBlueHighValuesAndNone)
{
    struct Case {
        int value;
        QColor expected;
    } cases[] = {
        {255, QColor(255, 0, 0)},            {65280, QColor(0, 255, 0)},
        {16711680, QColor(0, 0, 255)},       {6118749, QColor(0x5D, 0x5D, 0x5D)},
        {4075260, QColor(0xFC, 0x2E, 0x3E)}, {2105599, QColor(0xFF, 0x20, 0x20)},
        {33023, QColor(0xFF, 0x80, 0x00)},   {0, QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        // winColor reads the low byte as red, the middle byte as green and the high byte as blue,
        // always opaque. For example, 2105599 is 0x2020FF, giving (0xFF, 0x20, 0x20).
        EXPECT_EQ(winColor(c.value), c.expected) << c.value;
        EXPECT_EQ(winColor(c.value).alpha(), 255) << c.value;
    }
    // kNone gives a fully transparent colour rather than any real one.
    EXPECT_EQ(winColor(GradientPanel::kNone).alpha(), 0);
}

TEST(GradientPanel, KeepsTheFiveColoursAndTheBorderOnFillColours)
{
    GradientPanel p;
    // setFill takes color, colorTo, colorMirror, colorMirrorTo and borderColor in that order.
    p.setFill(1, 2, 3, 4, 5);
    EXPECT_EQ((std::array{p.color(), p.colorTo(), p.colorMirror(), p.colorMirrorTo(), p.borderColor()}),
              (std::array{1, 2, 3, 4, 5}));
    // setFillColors sets only the four fill colours, so the border stays 5.
    p.setFillColors(6118749, 3947580, 3947580, 6447714);
    EXPECT_EQ((std::array{p.color(), p.colorTo(), p.colorMirror(), p.colorMirrorTo(), p.borderColor()}),
              (std::array{6118749, 3947580, 3947580, 6447714, 5}));
    p.setCaptionColors(2697513, 8421504);
    EXPECT_EQ(p.captionColorStart(), 2697513);
    EXPECT_EQ(p.captionColorEnd(), 8421504);
    p.setCaptionText(QStringLiteral("12.3"));
    EXPECT_EQ(p.captionText(), QStringLiteral("12.3"));
    QFont f = p.font();
    f.setPixelSize(31);
    p.setCaptionFont(f);
    EXPECT_EQ(p.captionFont().pixelSize(), 31);
}

TEST(GradientPanel, PaintsUpperAndMirroredGradientsAndBorder)
{
    GradientPanel p;
    p.resize(40, 100);
    // Red to green above, blue to white below, yellow border.
    p.setFill(255, 65280, 16711680, 16777215, 65535);
    const QImage img = grabbed(p);
    // The 100 px panel splits at 50: the upper gradient runs from red at y = 1 to green at y = 48,
    // and the mirror from blue at y = 51 to white at y = 98.
    expectNear(img.pixelColor(20, 1), QColor(255, 0, 0), "top");
    expectNear(img.pixelColor(20, 48), QColor(0, 255, 0), "just above the middle");
    expectNear(img.pixelColor(20, 51), QColor(0, 0, 255), "just below the middle");
    expectNear(img.pixelColor(20, 98), QColor(255, 255, 255), "bottom");
    expectNear(img.pixelColor(0, 50), QColor(255, 255, 0), "border");
}

TEST(GradientPanel, NoneColoursAreNotDrawn)
{
    // The parent has a known window colour, (10, 20, 30), so any part the panel leaves undrawn
    // shows as that colour.
    QWidget parent;
    parent.resize(40, 100);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    parent.setPalette(pal);
    auto* p = new GradientPanel(&parent);
    p->setGeometry(0, 0, 40, 100);

    // A lit lamp: no mirror colours, so the upper colours fill the whole lamp.
    p->setFill(65280, 65280, GradientPanel::kNone, GradientPanel::kNone, GradientPanel::kNone);
    QImage img = grabbed(parent);
    expectNear(img.pixelColor(20, 5), QColor(0, 255, 0), "lamp top");
    expectNear(img.pixelColor(20, 95), QColor(0, 255, 0), "lamp bottom");
    // With the border kNone, the edge column carries the lamp's green instead of a border colour.
    expectNear(img.pixelColor(0, 50), QColor(0, 255, 0), "no border drawn");

    // No upper colour: the parent shows through above, the mirror below.
    p->setFill(GradientPanel::kNone, GradientPanel::kNone, 255, 255, GradientPanel::kNone);
    img = grabbed(parent);
    expectNear(img.pixelColor(20, 5), QColor(10, 20, 30), "upper part not drawn");
    expectNear(img.pixelColor(20, 95), QColor(255, 0, 0), "lower part");
}

TEST(GradientPanel, CaptionHasAVerticalTextGradientAndDimsWhenDisabled)
{
    GradientPanel p;
    p.resize(120, 120);
    // Black fill and no border: any red or blue found can only come from the caption.
    p.setFill(0, 0, 0, 0, GradientPanel::kNone);
    QFont f = p.font();
    f.setPixelSize(90);
    f.setBold(true);
    p.setCaptionFont(f);
    p.setCaptionText(QStringLiteral("H"));
    p.setCaptionColors(255, 16711680); // red at the top of the text, blue at its foot

    // For rows y0 up to but not including y1, the lambda sums the red and blue channels across the
    // whole width and tracks the brightest single red or blue channel value.
    auto textPixels = [](const QImage& img, int y0, int y1) {
        int red = 0, blue = 0, brightest = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                red += c.red();
                blue += c.blue();
                brightest = std::max({brightest, c.red(), c.blue()});
            }
        return std::array{red, blue, brightest};
    };
    const QImage img = grabbed(p);
    const auto upper = textPixels(img, 0, 60);
    const auto lower = textPixels(img, 60, 120);
    ASSERT_GT(upper[0] + upper[1], 0) << "caption not drawn";
    // Mostly here means more than 1.5 times the other colour's sum.
    EXPECT_GT(upper[0], upper[1] * 3 / 2) << "upper part of the text should be mostly red";
    EXPECT_GT(lower[1], lower[0] * 3 / 2) << "lower part of the text should be mostly blue";

    p.setEnabled(false);
    const QImage dimmed = grabbed(p);
    const int enabledMax = std::max(upper[2], lower[2]);
    const int disabledMax = std::max(textPixels(dimmed, 0, 60)[2], textPixels(dimmed, 60, 120)[2]);
    EXPECT_GT(disabledMax, 0);
    // Disabled text must still be drawn, with its brightest channel below three quarters of the
    // enabled brightest.
    EXPECT_LT(disabledMax, enabledMax * 3 / 4);
}

TEST(GradientPanel, ClickedOnlyWhenReleasedInside)
{
    GradientPanel p;
    p.resize(50, 50);
    int clicks = 0;
    QObject::connect(&p, &GradientPanel::clicked, [&clicks] { ++clicks; });
    // The release at (20, 20) is inside the 50 x 50 panel and counts. The release at (80, 20) is
    // outside and does not.
    click(p, {10, 10}, {20, 20});
    EXPECT_EQ(clicks, 1);
    click(p, {10, 10}, {80, 20});
    EXPECT_EQ(clicks, 1);
}

namespace {
// The dashboard in small: a rounded panel with a border and a caption, a value
// display inside it clear of its corners, a lamp over its lower left corner
// and border, and a see-through tag over its caption.
struct Dashboard : QObject {
    // window is declared before the panels because members are built in declaration order and the
    // panels take it, or panel, as parent. The parents own and delete them.
    QWidget window;
    GradientPanel* panel = new GradientPanel(&window);
    GradientPanel* value = new GradientPanel(panel);
    GradientPanel* lamp = new GradientPanel(panel);
    GradientPanel* tag = new GradientPanel(panel);
    // This records the rect of every paint event each watched widget receives, keyed by widget.
    std::map<QObject*, std::vector<QRect>> paints;

    Dashboard()
    {
        window.resize(160, 170);
        window.setAutoFillBackground(true);
        panel->setGeometry(10, 10, 120, 140);
        panel->setFill(5263440, 3158064, 2631720, 3947580, 7368816);
        panel->setRounding(8);
        panel->setCaptionText(QStringLiteral("Input voltage"));
        panel->setCaptionAlignment(Qt::AlignHCenter | Qt::AlignTop);
        value->setGeometry(15, 40, 90, 50);
        value->setFill(0, 2105376, 1315860, 0, 8421504);
        value->setRounding(4);
        value->setCaptionText(QStringLiteral("0"));
        lamp->setGeometry(0, 120, 20, 20);
        lamp->setFill(0, 0, 0, 0, 10066329);
        lamp->setRounding(10);
        tag->setGeometry(30, 0, 24, 16);
        tag->setCaptionColors(255, 255);
        for (QWidget* w : {static_cast<QWidget*>(panel), static_cast<QWidget*>(value), static_cast<QWidget*>(lamp),
                           static_cast<QWidget*>(tag)})
            w->installEventFilter(this);
        window.show();
        settle();
        // The paints from first showing are settled, then cleared, so tests see only what their
        // own changes cause.
        paints.clear();
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            paints[o].push_back(static_cast<QPaintEvent*>(e)->rect());
        // Returning false lets each paint event still reach its widget after it is recorded.
        return false;
    }
    static void settle()
    {
        // Five passes of event processing let queued update requests run and be painted.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // What the screen shows (the window's backing store), and what painting
    // the whole window afresh gives.
    QImage onScreen() const
    {
        // onScreen grabs what the screen currently holds for the window, while fresh paints the
        // whole window anew. Equal images mean no partial repaint left stale pixels.
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage fresh() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};
} // namespace

TEST(GradientPanel, RepaintsOnlyWhenWhatIsOnScreenChanges)
{
    Dashboard d;
    // The request counts are taken before the changes, so unchanged looks can be shown to request
    // nothing.
    const int panelRequests = d.panel->repaintsRequested();
    const int lampRequests = d.lamp->repaintsRequested();

    // The same look again, and a lamp that goes to another scheme and back
    // before the event loop runs, as the dashboard does on every answer.
    d.panel->setFill(5263440, 3158064, 2631720, 3947580, 7368816);
    d.value->setCaptionText(QStringLiteral("0"));
    // The lamp leaves its scheme and returns before settle. No paint and no extra request may
    // follow.
    d.lamp->setFill(65280, 65280, GradientPanel::kNone, GradientPanel::kNone, 0);
    d.lamp->setFill(0, 0, 0, 0, 10066329);
    d.settle();
    EXPECT_TRUE(d.paints.empty());
    EXPECT_EQ(d.lamp->repaintsRequested(), lampRequests);

    // A new value repaints the value's text once and nothing beneath it.
    d.value->setCaptionText(QStringLiteral("12.3"));
    d.settle();
    ASSERT_EQ(d.paints[d.value].size(), 1u);
    // The dirty rect must be under half the value's width, so only the text area is repainted, not
    // the whole panel.
    EXPECT_LT(d.paints[d.value][0].width(), d.value->width() / 2);
    EXPECT_EQ(d.paints.count(d.panel), 0u);
    EXPECT_EQ(d.paints.count(d.lamp), 0u);
    EXPECT_EQ(d.panel->repaintsRequested(), panelRequests);

    d.paints.clear();
    d.lamp->setFill(65280, 65280, GradientPanel::kNone, GradientPanel::kNone, 0);
    d.settle();
    // Changing the lamp for real repaints it exactly once and leaves the value alone.
    EXPECT_EQ(d.paints[d.lamp].size(), 1u);
    EXPECT_EQ(d.paints.count(d.value), 0u);
}

TEST(GradientPanel, RepaintBeneathAChildShowsWhatAWholeRepaintWould)
{
    Dashboard d;
    // The comparison needs a matching start before any step.
    ASSERT_EQ(d.onScreen(), d.fresh());
    // The window shows at the panel's rounded corners, the panel at the
    // value's: the corner pixel has the colour of the panel's pixel beside it.
    const QColor background = d.window.palette().color(QPalette::Window);
    // The panel's geometry is in window coordinates, and rounding 8 leaves its bottom left pixel
    // to the window background.
    expectNear(d.onScreen().pixelColor(d.panel->geometry().bottomLeft()), background, "corner");
    const QPoint valueCorner = d.value->mapTo(&d.window, QPoint(0, 0));
    // The value's corner pixel must match the pixel just left of it, so the panel shows through
    // the value's rounding.
    EXPECT_EQ(d.onScreen().pixelColor(valueCorner), d.onScreen().pixelColor(valueCorner - QPoint(1, 0)));
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"value", [&] { d.value->setCaptionText(QStringLiteral("13.5")); }},
        {"narrower value", [&] { d.value->setCaptionText(QStringLiteral("7")); }},
        {"negative value", [&] { d.value->setCaptionText(QStringLiteral("-32768")); }},
        // Letters that reach past their line box.
        {"italic font",
         [&] {
             QFont f = d.value->font();
             f.setPixelSize(26);
             f.setItalic(true);
             d.value->setCaptionFont(f);
         }},
        {"italic text", [&] { d.value->setCaptionText(QStringLiteral("fjf")); }},
        {"after italic text", [&] { d.value->setCaptionText(QStringLiteral("1")); }},
        // Over the panel's rounded corner and its border.
        {"lamp", [&] { d.lamp->setFill(255, 255, GradientPanel::kNone, GradientPanel::kNone, 0); }},
        {"lamp off", [&] { d.lamp->setFill(0, 0, 0, 0, 10066329); }},
        // See-through, over the panel's caption.
        {"tag", [&] { d.tag->setCaptionText(QStringLiteral("!")); }},
        {"tag gone", [&] { d.tag->setCaptionText(QString()); }},
        {"disabled value", [&] { d.value->setEnabled(false); }},
    };
    // After each step, the screen must equal a whole fresh repaint. This covers partial repaints
    // for italic overhang, the lamp over the panel's corner and border, and the see-through tag.
    for (const Step& s : steps) {
        s.change();
        d.settle();
        EXPECT_EQ(d.onScreen(), d.fresh()) << s.what;
    }
}

TEST(IntEdit, ReadsTextByItsRulesAndShowsTheValueInHexadecimal)
{
    IntEdit e;
    e.setRange(1, 2047);
    // Hexadecimal as the preset file writes identifiers; the tooltip shows
    // what a transfer would send.
    struct Case {
        const char* text;
        int value;
        const char* toolTip;
    } cases[] = {
        {"", 0, "$0"},           {"   ", 0, "$0"},           {"12", 12, "$C"},        {" 42 ", 42, "$2A"},
        {"2047", 2047, "$7FF"},  {"5000", 5000, "$1388"},    {"-3", -3, "-$3"},       {"abc", 1, "$1"},
        {"1.5", 1, "$1"},        {"12a", 1, "$1"},           {"99999999999", 1, "$1"}, {"0x280", 640, "$280"},
        {"0X7ff", 2047, "$7FF"}, {"$280", 640, "$280"},      {" $1F ", 31, "$1F"},    {"0x", 1, "$1"},
        {"$", 1, "$1"},          {"0x28G", 1, "$1"},         {"$ 280", 1, "$1"},
    };
    for (const Case& c : cases) {
        e.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(e.value(), c.value) << '"' << c.text << '"';
        EXPECT_EQ(e.toolTip(), QLatin1String(c.toolTip)) << '"' << c.text << '"';
    }

    // Text that is no number reads as the minimum in force.
    e.setText(QStringLiteral("abc"));
    // The tooltip follows the new minimum: "abc" now reads 5, shown as "$5".
    e.setRange(5, 2047);
    EXPECT_EQ(e.toolTip(), QLatin1String("$5"));
}

TEST(IntEdit, WritesClampedAndBringsTypedNumbersIntoRange)
{
    IntEdit e;
    e.setRange(1, 2047);
    struct Case {
        int value;
        const char* shown;
    } cases[] = {{3000, "2047"}, {2304, "2047"}, {0, "1"}, {-5, "1"}, {291, "291"}};
    for (const Case& c : cases) {
        e.setValue(c.value);
        EXPECT_EQ(e.text(), QLatin1String(c.shown)) << c.value;
    }

    // Leaving the edit: a typed number is clamped and shown in decimal,
    // garbage becomes the minimum it reads as, and empty stays empty (it reads 0).
    struct Typed {
        const char* typed;
        const char* after;
    } typed[] = {{"5000", "2047"}, {"0", "1"},        {"abc", "1"},     {"", ""},
                 {"77", "77"},     {"0x280", "640"}, {"$FFF", "2047"}};
    for (const Typed& t : typed) {
        e.setText(QString::fromLatin1(t.typed));
        // Emitting editingFinished directly runs the leave handling. Hex text like $FFF (4095) is
        // clamped to 2047 and shown in decimal.
        emit e.editingFinished();
        EXPECT_EQ(e.text(), QLatin1String(t.after)) << t.typed;
    }

    // With a minimum above the maximum, the maximum is raised to the minimum, 10.
    e.setRange(10, 5);
    EXPECT_EQ(e.maximum(), 10);
}

TEST(SelectedIndex, TypedTextLeavesAnEditableListWithoutSelection)
{
    QComboBox fixed;
    fixed.addItems({QStringLiteral("Signal"), QStringLiteral("M=")});
    fixed.setCurrentIndex(1);
    EXPECT_EQ(SelectedIndex(&fixed), 1);
    fixed.setCurrentIndex(-1);
    EXPECT_EQ(SelectedIndex(&fixed), -1);

    QComboBox typed;
    typed.setEditable(true);
    typed.addItems({QStringLiteral("PWM"), QStringLiteral("Injector"), QStringLiteral("CAN")});
    typed.setCurrentIndex(1);
    EXPECT_EQ(SelectedIndex(&typed), 1);
    // An editable list keeps its index only when the edit text equals an item exactly. A prefix, a
    // different case, a trailing space or empty text all give -1.
    for (const char* text : {"Inj", "injector", "Injector ", ""}) {
        typed.setEditText(QString::fromLatin1(text));
        EXPECT_EQ(SelectedIndex(&typed), -1) << '"' << text << '"';
    }
    typed.setEditText(QStringLiteral("Injector"));
    EXPECT_EQ(SelectedIndex(&typed), 1);

    QComboBox empty;
    empty.setEditable(true);
    EXPECT_EQ(SelectedIndex(&empty), -1);
}

TEST(ProgressGauge, ClampsAndShowsWholePercent)
{
    ProgressGauge g;
    g.setMaximum(66);
    struct Step {
        // Each step sets or adds, then checks the clamped position and the text. The percent is
        // truncated: 2 of 66 is 3.03, shown as 3%, and 44 of 66 is 66.7, shown as 66%.
        enum { Set, Add } op;
        int amount;
        int position;
        const char* text;
    } steps[] = {
        {Step::Set, 0, 0, "0%"},    {Step::Add, 2, 2, "3%"},    {Step::Set, 44, 44, "66%"},
        {Step::Add, 21, 65, "98%"}, {Step::Add, 34, 66, "100%"}, {Step::Set, 72, 66, "100%"},
        {Step::Set, -5, 0, "0%"},   {Step::Add, -1, 0, "0%"},
    };
    for (const Step& s : steps) {
        if (s.op == Step::Set)
            g.setPosition(s.amount);
        else
            g.addProgress(s.amount);
        EXPECT_EQ(g.position(), s.position) << s.amount;
        EXPECT_EQ(g.text(), QLatin1String(s.text)) << s.amount;
    }

    g.setPosition(60);
    // 60 is pulled to 40, so the text is 100%. With a maximum of 0 the position is 0 and the text
    // is 0%, and a negative maximum reads back as 0.
    g.setMaximum(40); // a smaller maximum pulls the position with it
    EXPECT_EQ(g.position(), 40);
    EXPECT_EQ(g.text(), QStringLiteral("100%"));
    g.setMaximum(0);
    EXPECT_EQ(g.position(), 0);
    EXPECT_EQ(g.text(), QStringLiteral("0%"));
    g.setMaximum(-3);
    EXPECT_EQ(g.maximum(), 0);
}

TEST(ProgressGauge, PaintsTheDonePartOnly)
{
    ProgressGauge g;
    g.resize(200, 24);
    g.setMaximum(4);
    // Position 1 of 4 fills about the first quarter of the 200 px width, about 50 px, so x = 20 is
    // in the done part and x = 150 is not.
    g.setPosition(1);
    const QImage img = grabbed(g);
    const QColor done = img.pixelColor(20, 12);
    const QColor todo = img.pixelColor(150, 12);
    EXPECT_GT(done.red(), 200);
    EXPECT_LT(todo.red(), 80);
}

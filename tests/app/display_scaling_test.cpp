// SPDX-License-Identifier: GPL-3.0-or-later
// Display scaling as a user meets it: every window drawn larger once, from
// its designed values, nothing cut off, Cancel back to exactly what was
// there, and no scale that would put the window beyond its screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QChartView>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QHeaderView>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QTableWidget>
#include <QTreeView>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/AuxWindows.h"
#include "app/CompareView.h"
#include "app/MapFileDialog.h"
#include "app/PlotWindow.h"
#include "app/ScaleFile.h"
#include "harness/Harness.h"
#include "widgets/GradientPanel.h"
#include "app/views/PumpTestView.h"
#include "app/views/PortView.h"
#include "app/views/RecordingView.h"
#include "app/views/ScalingView.h"
#include "app/views/TransferMenu.h"
#include "app/views/OptionsView.h"

namespace {
// Readable failures for lists of names: one a line.
std::string lines(const QStringList& list) { return list.join('\n').toStdString(); }

int scaledPx(int v, int ppi) { return int(std::floor(v * ppi / 96.0 + 0.5)); }
QRect scaledRect(const QRect& r, int ppi)
{
    return {scaledPx(r.x(), ppi), scaledPx(r.y(), ppi), scaledPx(r.width(), ppi), scaledPx(r.height(), ppi)};
}
int fontPx(const QFont& f) { return f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 96.0 / 72.0); }

// Started without connecting, with sc.ini holding `ppi` (none for 96).
Harness::Options startedAt(int ppi, QRect screen = Harness::Options().screen)
{
    Harness::Options o;
    o.args = {"-O", "-C"};
    o.screen = screen;
    o.before = [ppi](Harness& h) {
        if (ppi != 96) {
            ASSERT_TRUE(WriteScaleFile(h.dir() + "sc.ini", ppi));
        }
    };
    return o;
}

void changeScaleTo(TForm1& f, int ppi)
{
    f.sBitBtn_options_F4Click();
    f.optionsView().Button_ScalingClick();
    f.scalingView().sDecimalSpinEdit_New_PPI->setValue(ppi);
    f.scalingView().Button_Change_scaling_mainClick();
}

QList<QWidget*> windowsOf(TForm1& f)
{
    return {&f, &f.ModeInformationWindow(), &f.ShortcutsWindow(), f.aux_.form9.get()};
}

QList<QWidget*> partsOf(QWidget* window)
{
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() == window)
            out << w;
    }
    return out;
}

// The designed controls by name: what the window places itself (a named
// control whose parent has no layout), with its font.
struct Drawn {
    QRect geometry; // the size only for a window
    int font;
    bool placed;
};
QMap<QString, Drawn> drawnControls(TForm1& f)
{
    QMap<QString, Drawn> out;
    for (QWidget* window : windowsOf(f)) {
        out.insert(window->objectName(), {QRect(QPoint(), window->size()), fontPx(window->font()), true});
        for (QWidget* w : partsOf(window)) {
            const QString name = w->objectName();
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
                continue;
            const bool placed = !w->parentWidget()->layout();
            out.insert(window->objectName() + '/' + name, {w->geometry(), fontPx(w->font()), placed});
        }
    }
    return out;
}

QStyleOptionSpinBox spinOption(const QAbstractSpinBox* sb)
{
    QStyleOptionSpinBox opt;
    opt.initFrom(sb);
    opt.frame = sb->hasFrame();
    opt.buttonSymbols = sb->buttonSymbols();
    opt.subControls = QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown |
                      QStyle::SC_SpinBoxFrame;
    return opt;
}

QStyleOptionComboBox comboOption(const QComboBox* cb)
{
    QStyleOptionComboBox opt;
    opt.initFrom(cb);
    opt.editable = cb->isEditable();
    opt.frame = cb->hasFrame();
    opt.subControls = QStyle::SC_All;
    return opt;
}

QRect editField(const QAbstractSpinBox* sb)
{
    const QStyleOptionSpinBox opt = spinOption(sb);
    return sb->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, sb);
}

QRect editField(const QComboBox* cb)
{
    const QStyleOptionComboBox opt = comboOption(cb);
    return cb->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, cb);
}

// The inner parts of the compound controls in sight stand where their owner
// puts them.
QStringList misplacedInnerParts(QWidget* window)
{
    QStringList out;
    for (QWidget* w : partsOf(window)) {
        if (!w->isVisible())
            continue;
        if (auto* sb = qobject_cast<QAbstractSpinBox*>(w)) {
            const QLineEdit* edit = sb->findChild<QLineEdit*>();
            if (edit && edit->geometry() != editField(sb))
                out << sb->objectName();
        } else if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->isEditable()) {
            if (cb->lineEdit()->geometry() != editField(cb))
                out << cb->objectName();
        }
    }
    return out;
}

int advance(const QFont& f, const QString& text) { return QFontMetrics(f).horizontalAdvance(text); }
QString shown(QString caption) { return caption.remove(QLatin1Char('&')); }

// Every caption of a window that its control cuts off, with what is cut.
QStringList clippedCaptions(QWidget* window)
{
    QStringList out;
    auto check = [&out](const QWidget* w, const QString& text, int need, int room) {
        if (need > room)
            out << QStringLiteral("%1 \"%2\" needs %3 of %4").arg(w->objectName(), text).arg(need).arg(room);
    };
    for (QWidget* w : partsOf(window)) {
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty() || l->wordWrap())
                continue;
            // A link's label shows its text, not its markup.
            const QString text = l->textFormat() == Qt::RichText
                                     ? QTextDocumentFragment::fromHtml(l->text()).toPlainText()
                                     : l->text();
            check(l, text, advance(l->font(), text), l->contentsRect().width());
            check(l, text + " (height)", QFontMetrics(l->font()).height(), l->contentsRect().height());
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(c);
            opt.text = c->text();
            const QRect room = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c);
            check(c, c->text(), advance(c->font(), shown(c->text())), room.width());
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            if (b->text().isEmpty())
                continue;
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
            const int icon = b->icon().isNull() || b->iconSize().isEmpty() ? 0 : b->iconSize().width() + 4;
            check(b, b->text(), advance(b->font(), shown(b->text())) + icon, room.width());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            // The title starts 10 pixels in, with 4 pixels either side.
            check(g, g->title(), advance(g->font(), g->title()) + 18, g->width());
        } else if (auto* p = qobject_cast<GradientPanel*>(w)) {
            check(p, p->captionText(), advance(p->captionFont(), p->captionText()), p->width());
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < cb->count(); ++i)
                check(cb, cb->itemText(i), advance(cb->font(), cb->itemText(i)), editField(cb).width());
        } else if (auto* sb = qobject_cast<QSpinBox*>(w)) {
            const QString widest = QString::number(sb->maximum()) + sb->suffix();
            check(sb, widest, advance(sb->font(), widest), editField(sb).width());
        }
    }
    return out;
}

// What each window and view looks like, in a fixed order of views.
QList<QImage> pictures(TForm1& f)
{
    QList<QImage> out;
    auto shot = [&out](QWidget* w) {
        QApplication::processEvents(); // the layouts a shown window has done by now
        out << w->grab().toImage();
    };
    shot(&f);
    f.sBitBtn_options_F4Click();
    shot(&f);
    f.optionsView().sButton1Click();
    shot(&f);
    f.optionsView().Button_CAN_settings_OkClick();
    f.optionsView().Button_ScalingClick();
    shot(&f);
    f.scalingView().Button_Cancel_Scaling_mainClick();
    f.optionsView().Button_Cancel_Options_menuClick();
    f.sBitBtn_comportClick();
    f.portView().Button_Manual_select_Com_portClick();
    shot(&f);
    f.portView().Button_Cancel_set_communicationportClick();
    f.sBitBtn_Pump_test_F5Click();
    shot(&f);
    f.pumpTestView().sButton2Click();
    f.sBitBtn_up_download_F7Click();
    shot(&f);
    f.transferMenu().Button_cancel_Up_download_menuClick();
    for (QWidget* w : {static_cast<QWidget*>(&f.ModeInformationWindow()), static_cast<QWidget*>(&f.ShortcutsWindow()),
                       static_cast<QWidget*>(f.aux_.form9.get())})
        shot(w);
    return out;
}
} // namespace

TEST(DisplayScaling, EverythingScalesOnceFromItsDesignedValue)
{
    Harness designed(startedAt(96));
    const QMap<QString, Drawn> at96 = drawnControls(designed.form());
    QList<int> columns96;
    for (int c = 0; c < 39; ++c)
        columns96 << designed.form().aux_.form9->AdvStringGrid_XLS_data->columnWidth(c);

    const struct {
        int ppi;
        bool atStart; // from sc.ini, else by Chan&ge in the running window
    } cases[] = {{120, true}, {144, true}, {192, true}, {120, false}, {250, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 PPI %2").arg(c.ppi).arg(c.atStart ? "at start" : "by Change").toStdString());
        Harness h(startedAt(c.atStart ? c.ppi : 96));
        TForm1& f = h.form();
        if (c.atStart)
            f.sBitBtn_options_F4Click();
        else
            changeScaleTo(f, c.ppi);
        ASSERT_EQ(f.CurrentScale, c.ppi);
        const QMap<QString, Drawn> now = drawnControls(f);
        QStringList wrong;
        for (auto it = at96.begin(); it != at96.end(); ++it) {
            const Drawn& d = it.value();
            const Drawn n = now.value(it.key());
            if (d.placed && n.geometry != scaledRect(d.geometry, c.ppi))
                wrong << it.key() + " geometry";
            if (n.font != scaledPx(d.font, c.ppi))
                wrong << QStringLiteral("%1 font %2 px, designed %3").arg(it.key()).arg(n.font).arg(d.font);
        }
        EXPECT_EQ(lines(wrong), "");
        // The lists and fields in sight: the options view with its CAN box.
        f.optionsView().sButton1Click();
        EXPECT_EQ(lines(misplacedInnerParts(&f)), "");
        for (int col = 0; col < columns96.size(); ++col)
            EXPECT_EQ(f.aux_.form9->AdvStringGrid_XLS_data->columnWidth(col), scaledPx(columns96[col], c.ppi))
                << "preset grid column " << col;
    }
}

TEST(DisplayScaling, NoCaptionIsCutOff)
{
    for (int ppi : {96, 120, 144, 192}) {
        SCOPED_TRACE(ppi);
        Harness h(startedAt(ppi));
        TForm1& f = h.form();
        f.sBitBtn_options_F4Click();
        f.optionsView().Button_ScalingClick(); // the label now names the scale in effect
        f.ui.Label_comm_errors->setText("Comm errors: 6");
        for (QWidget* window : windowsOf(f))
            EXPECT_EQ(lines(clippedCaptions(window)), "") << window->objectName().toStdString();
    }
}

TEST(DisplayScaling, ChangeAndCancelLeaveEveryWindowAsItWas)
{
    for (int ppi : {120, 250}) {
        SCOPED_TRACE(ppi);
        Harness h(startedAt(96));
        TForm1& f = h.form();
        f.SetOnlineState(true);
        ASSERT_TRUE(f.session().openSelectedPort()); // the pump test view opens only with the port open
        pictures(f); // once through, so the views' Cancel and Close have set what they set
        const QList<QImage> before = pictures(f);
        const QMap<QString, Drawn> controlsBefore = drawnControls(f);

        changeScaleTo(f, ppi);
        ASSERT_EQ(f.CurrentScale, ppi);
        f.scalingView().Button_Cancel_ScalingClick();
        EXPECT_EQ(f.CurrentScale, 96);
        EXPECT_EQ(f.scalingView().Label_New_PPI->text(), "Change from 96 PPI to :");
        f.scalingView().Button_Cancel_Scaling_mainClick();
        f.optionsView().Button_Cancel_Options_menuClick();

        const QMap<QString, Drawn> controlsAfter = drawnControls(f);
        QStringList changed;
        for (auto it = controlsBefore.begin(); it != controlsBefore.end(); ++it) {
            const Drawn& b = it.value();
            const Drawn a = controlsAfter.value(it.key());
            if (a.geometry != b.geometry || a.font != b.font)
                changed << it.key();
        }
        EXPECT_EQ(lines(changed), "");
        const QList<QImage> after = pictures(f);
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            EXPECT_TRUE(after[i] == before[i]) << "picture " << i << " differs after Change and Cancel";
    }
}

TEST(DisplayScaling, TheCompareAndPlotWindowsFollowAChangeWhileOpen)
{
    Harness h(startedAt(96));
    TForm1& f = h.form();
    f.ShowComparison(f.settings().words(), QStringLiteral("same"));
    f.recordingView().sBitBtn_plot_F9Click();
    ASSERT_NE(f.compareWindow(), nullptr);
    ASSERT_NE(f.recordingView().plotWindow(), nullptr);
    const QSize compare96 = f.compareWindow()->size();
    const QSize plot96 = f.recordingView().plotWindow()->size();
    const int font96 = QFontInfo(f.compareWindow()->Table_compare->font()).pixelSize();

    changeScaleTo(f, 144);
    ASSERT_EQ(f.CurrentScale, 144);
    EXPECT_EQ(f.compareWindow()->size(), compare96 * 3 / 2);
    EXPECT_EQ(f.recordingView().plotWindow()->size(), plot96 * 3 / 2);
    EXPECT_NEAR(QFontInfo(f.compareWindow()->Table_compare->font()).pixelSize(), font96 * 1.5, 1.0);
    f.recordingView().plotWindow()->close();
}

TEST(DisplayScaling, AScaleLargerThanTheScreenIsRefused)
{
    const QRect screen(0, 0, 1280, 1024);
    Harness h(startedAt(96, screen));
    TForm1& f = h.form();
    // The largest scale whose window, frame included, fits the screen.
    const QSize frame = f.frameGeometry().size() - f.geometry().size();
    int largest = 96;
    for (int ppi = 97; ppi <= 250; ++ppi) {
        if (scaledPx(789, ppi) + frame.width() <= 1280 && scaledPx(754, ppi) + frame.height() <= 1024)
            largest = ppi;
    }
    ASSERT_GT(largest, 120);
    ASSERT_LT(largest, 144);

    changeScaleTo(f, 144);
    ASSERT_EQ(h.boxes().shown().size(), 1);
    EXPECT_EQ(h.boxes().shown()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(h.boxes().texts()[0].toStdString(),
              QStringLiteral("At 144 PPI the window does not fit on this screen !!!\r\r\n"
                             "The largest scale for this screen is %1 PPI")
                  .arg(largest)
                  .toStdString());
    EXPECT_EQ(f.CurrentScale, 96);
    EXPECT_EQ(f.size(), QSize(789, 754));
    EXPECT_FALSE(f.scalingView().Panel_Scaling_in_Progress->isVisibleTo(&f)) << "still choosing a scale";
    EXPECT_TRUE(f.scalingView().Button_Change_scaling_main->isVisibleTo(&f));

    // The largest scale that fits is taken, and Save and Cancel are on the screen.
    h.boxes().clear();
    f.scalingView().sDecimalSpinEdit_New_PPI->setValue(largest);
    f.scalingView().Button_Change_scaling_mainClick();
    EXPECT_EQ(h.boxes().texts().size(), 0);
    EXPECT_EQ(f.CurrentScale, largest);
    for (QWidget* b : {static_cast<QWidget*>(f.scalingView().Button_Save_Scaling),
                       static_cast<QWidget*>(f.scalingView().Button_Cancel_Scaling)}) {
        ASSERT_TRUE(b->isVisibleTo(&f));
        EXPECT_TRUE(screen.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) << b->objectName().toStdString();
    }

    // A scale saved on a larger screen starts as large as this one allows
    // (before the window is shown its frame is not known yet).
    Harness big(startedAt(250, screen));
    EXPECT_EQ(big.form().CurrentScale, 130) << "754 x 130 / 96 = 1021 high, 131 would be 1029";
    EXPECT_EQ(big.form().SavedPPI, 130) << "Cancel of a later change returns here";
}

TEST(DisplayScaling, AfterCancelTheScalingGroupLeavesTheCanSettingsButtonFree)
{
    for (int ppi : {96, 120}) {
        Harness h(startedAt(96));
        TForm1& f = h.form();
        changeScaleTo(f, ppi);
        f.scalingView().Button_Cancel_ScalingClick();
        ASSERT_TRUE(f.scalingView().sGroupBox_Scaling->isVisibleTo(&f));
        ASSERT_TRUE(f.optionsView().sButton1->isVisibleTo(&f));
        const QRect button(f.optionsView().sButton1->mapTo(f.optionsView().Panel_Options, QPoint(0, 0)), f.optionsView().sButton1->size());
        EXPECT_FALSE(f.scalingView().sGroupBox_Scaling->geometry().intersects(button)) << ppi;
        EXPECT_FALSE(f.scalingView().sGroupBox_Scaling->geometry().intersects(f.optionsView().GroupBox_Pump_settings->geometry()))
            << ppi;
    }
}

namespace {
// What a user sees of a window at one scale, by control and measure: the
// size of each named control in view, the font it is drawn with, and what
// the style draws of it (a check box's indicator, a spin box's arrows, a
// slider's handle, a list's button, a header's sections).
using Measures = QMap<QString, int>;

void measureStyle(Measures& m, const QString& key, QWidget* w)
{
    QStyle* style = w->style();
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(c);
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, c);
        m[key + " indicator width"] = indicator.width();
        m[key + " indicator height"] = indicator.height();
    } else if (auto* sb = qobject_cast<QAbstractSpinBox*>(w)) {
        const QStyleOptionSpinBox opt = spinOption(sb);
        m[key + " arrow width"] = style->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, sb).width();
    } else if (auto* s = qobject_cast<QSlider*>(w)) {
        QStyleOptionSlider opt;
        opt.initFrom(s);
        opt.orientation = s->orientation();
        opt.minimum = s->minimum();
        opt.maximum = s->maximum();
        opt.tickPosition = s->tickPosition();
        opt.subControls = QStyle::SC_All;
        const QRect handle = style->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
        m[key + " handle width"] = handle.width();
        m[key + " handle height"] = handle.height();
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        const QStyleOptionComboBox opt = comboOption(cb);
        const QRect button = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, cb);
        m[key + " button width"] = button.width();
    } else if (auto* t = qobject_cast<QTreeView*>(w)) {
        for (int i = 0; i < t->header()->count(); ++i)
            m[key + QStringLiteral(" section %1").arg(i)] = t->header()->sectionSize(i);
        m[key + " header height"] = t->header()->height();
    }
}

// Every named control of `window` in view (Qt's own inner parts aside).
Measures measured(QWidget* window, const QString& where, bool sizes = true)
{
    Measures m;
    QList<QWidget*> widgets = partsOf(window);
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        const QString name = w->objectName();
        if (!w->isVisible() || name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        const QString key = where + '/' + name;
        if (sizes) {
            m[key + " width"] = w->width();
            m[key + " height"] = w->height();
        }
        m[key + " font"] = QFontInfo(w->font()).pixelSize();
        measureStyle(m, key, w);
    }
    return m;
}

// The main window in each of its views, and the windows beside it.
Measures everyView(Harness& h)
{
    TForm1& f = h.form();
    Measures m;
    auto look = [&](const QString& view) {
        QApplication::processEvents(); // the layouts a shown window has done by now
        m.insert(measured(&f, view));
    };
    look("dashboard");
    f.sBitBtn_options_F4Click();
    look("options");
    f.optionsView().sButton1Click();
    look("CAN settings");
    f.optionsView().Button_CAN_settings_OkClick();
    f.optionsView().Button_ScalingClick();
    look("scaling");
    f.scalingView().Button_Cancel_Scaling_mainClick();
    f.optionsView().Button_Change_User_Access_levelClick();
    f.accessView().GroupBox_Change_password->setVisible(false);
    f.accessView().GroupBox_Settings->setVisible(true);
    look("access levels");
    f.accessView().Button_Change_password_CancelClick();
    f.sBitBtn_comportClick();
    f.portView().Button_Manual_select_Com_portClick();
    look("port");
    f.portView().Button_Cancel_set_communicationportClick();
    f.sBitBtn_Pump_test_F5Click();
    look("pump test");
    f.pumpTestView().sButton2Click();
    f.sBitBtn_up_download_F7Click();
    look("transfer menu");
    f.transferMenu().Button_cancel_Up_download_menuClick();
    for (QWidget* w : {static_cast<QWidget*>(&f.ModeInformationWindow()), static_cast<QWidget*>(&f.ShortcutsWindow()),
                       static_cast<QWidget*>(f.aux_.form9.get())}) {
        w->show();
        QApplication::processEvents();
        m.insert(measured(w, w->objectName()));
        w->hide();
    }

    // The plot lays its lanes out in what room the window has: its text.
    f.recordingView().sBitBtn_plot_F9Click();
    auto* plot = static_cast<PlotWindow*>(f.recordingView().plotWindow());
    h.run(3000); // live values in its lanes
    QApplication::processEvents();
    m.insert(measured(plot, "plot", false));
    for (QGraphicsItem* item : plot->lane(LiveChannel::InputVoltage).view->scene()->items()) {
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            m["plot/scale label font"] = QFontInfo(text->font()).pixelSize();
    }
    m["plot/time axis height"] = plot->findChild<QWidget*>("Widget_time_axis")->height();
    plot->close();

    // F2's dialog, as ChooseMapFile sets it up.
    QFileDialog open(&f);
    SetUpMapFileDialog(open, false, h.dir(), QString());
    open.setOption(QFileDialog::DontUseNativeDialog);
    ScaleMapFileDialog(open, f.CurrentScale);
    open.show();
    QApplication::processEvents();
    m.insert(measured(&open, "open", false));
    for (const char* part : {"sidebar", "treeView"})
        m[QStringLiteral("open/%1 width").arg(part)] = open.findChild<QWidget*>(part)->width();
    open.close();
    return m;
}

// Started at `ppi` with the splash shown, as without -O.
Measures startedWithSplash(int ppi)
{
    Measures m;
    Harness::Options o = startedAt(ppi);
    o.args = {"-C"};
    o.execModal = [&m](QDialog* d) {
        if (auto* splash = qobject_cast<TOKBottomDlg_openingsscherm*>(d)) {
            splash->grab(); // drawn as it is on the screen
            m.insert(measured(splash, "splash"));
            // Not for a QWidget of its own: the picture it shows.
            m["splash/picture width"] = splash->Image1->pixmap().width();
            m["splash/picture height"] = splash->Image1->pixmap().height();
        }
        return int(QDialog::Accepted);
    };
    Harness h(o);
    EXPECT_TRUE(h.form().SplashShown);
    return m;
}
} // namespace

// At 144 PPI every control, font and drawn part is one and a half times as
// large as at 96, as the desktop's own scaling would draw it.
TEST(DisplayScaling, At144EverythingIsOneAndAHalfTimesAsLarge)
{
    Measures at96, at144;
    for (auto [ppi, m] : {std::pair{96, &at96}, std::pair{144, &at144}}) {
        Harness h(startedAt(ppi));
        h.form().SetOnlineState(true);
        ASSERT_TRUE(h.form().session().openSelectedPort()); // the pump test view opens only online, the port open
        *m = everyView(h);
        m->insert(startedWithSplash(ppi));
    }
    // A handful of controls of each kind, or the comparison proves nothing.
    for (const char* kind : {" indicator width", " arrow width", " handle width", " button width", " section 0",
                             "splash/picture width", "plot/scale label font", "open/sidebar width"}) {
        EXPECT_TRUE(std::any_of(at96.keyBegin(), at96.keyEnd(), [&](const QString& k) { return k.contains(kind); }))
            << kind;
    }
    QStringList wrong;
    for (auto it = at96.begin(); it != at96.end(); ++it) {
        const double wanted = it.value() * 1.5;
        if (!at144.contains(it.key()))
            wrong << it.key() + " not in view at 144";
        else if (std::abs(at144[it.key()] - wanted) > 1.0)
            wrong << QStringLiteral("%1: %2 at 144, %3 at 96").arg(it.key()).arg(at144[it.key()]).arg(it.value());
    }
    EXPECT_EQ(lines(wrong), "");
}

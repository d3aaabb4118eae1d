// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A panel filled with two stacked gradients and a caption drawn with a
// vertical text gradient. Colours are kept as Windows colour values
// (0x00BBGGRR, as decimal ints) because the program compares them: the
// dashboard's fill colour is the online state.
//
// The dashboard sets every panel's look on every live-data answer, often
// through an intermediate look (all lamps off, then the lit ones on). A panel
// repaints only when its look differs from the one on screen once those
// changes are done. A new caption alone repaints only where the old and the
// new text lie, on a kept picture of the fill; and a panel lying on another
// panel's solid fill draws that panel's pixels in its own rounded corners,
// so that Qt repaints nothing beneath it.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QPainter;
class QTextLayout;

class GradientPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kNone = 536870911; // Windows "no colour": that part is not drawn

    explicit GradientPanel(QWidget* parent = nullptr);

    int color() const { return color_; }
    int colorTo() const { return colorTo_; }
    int colorMirror() const { return colorMirror_; }
    int colorMirrorTo() const { return colorMirrorTo_; }
    int borderColor() const { return borderColor_; }
    void setFill(int color, int colorTo, int colorMirror, int colorMirrorTo, int borderColor);
    // The border stays as it is.
    void setFillColors(int color, int colorTo, int colorMirror, int colorMirrorTo);

    QString captionText() const { return captionText_; }
    void setCaptionText(const QString& t);
    int captionColorStart() const { return captionColorStart_; }
    int captionColorEnd() const { return captionColorEnd_; }
    void setCaptionColors(int start, int end);
    // The widget's own font until one is set.
    QFont captionFont() const { return captionFontSet_ ? captionFont_ : font(); }
    void setCaptionFont(const QFont& f);

    // Where the caption sits; centred unless set.
    Qt::Alignment captionAlignment() const { return captionAlignment_; }
    void setCaptionAlignment(Qt::Alignment a);
    // Corner radius in pixels (0: square corners).
    int rounding() const { return rounding_; }
    void setRounding(int radius);

    // Repaints asked for since the panel was made: one per change of look
    // that reached the screen. For the benchmarks and tests.
    int repaintsRequested() const { return repaintsRequested_; }

signals:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Everything that shows; the panel repaints when it differs from the
    // look last sent to the screen.
    struct Look {
        int color, colorTo, colorMirror, colorMirrorTo, borderColor;
        QString captionText;
        int captionColorStart, captionColorEnd;
        QFont captionFont;
        Qt::Alignment captionAlignment;
        int rounding;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    // Called by every setter: the comparison waits until the caller's
    // changes are done, on the event loop, before any repaint would run.
    void lookChanged();
    void repaintIfChanged();
    struct CaptionLayout {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        QSize size;
        QRectF box;                        // the text's line box, which the caption gradient spans
        QPointF origin;                    // where a single line is drawn from
        std::shared_ptr<QTextLayout> line; // a single line, shaped (none: QPainter lays it out)
        QRect area;                        // every pixel the text may touch
    };
    // The caption laid out in widget coordinates; laid out again only when
    // the text, font, alignment or size changed.
    const CaptionLayout& captionLayout(const QString& text);
    QRectF textRect() const { return QRectF(rect()).adjusted(3, 2, -3, -2); }

    std::array<QRect, 4> corners() const; // the squares the rounding cuts into
    bool touchesCorners(const QRect& r) const;
    bool fillIsOpaque() const;
    // Whether the fill and border cover `r` (in this panel's coordinates) with no gap.
    bool coversOpaquely(const QRect& r) const;
    GradientPanel* panelBeneath() const;
    void updateOpacity();
    // The fill, border or rounding changed: of this panel and of those on it.
    void fillChanged();
    // Fill and border where they meet `dirty`.
    void paintFill(QPainter& p, const QRect& dirty) const;
    // Fill, border and caption where they meet `dirty`.
    void paintOwn(QPainter& p, const QRect& dirty);

    int color_ = kNone;
    int colorTo_ = kNone;
    int colorMirror_ = kNone;
    int colorMirrorTo_ = kNone;
    int borderColor_ = kNone;
    QString captionText_;
    int captionColorStart_ = 16777215;
    int captionColorEnd_ = 16777215;
    QFont captionFont_;
    bool captionFontSet_ = false;
    Qt::Alignment captionAlignment_ = Qt::AlignCenter;
    int rounding_ = 0;
    bool pressed_ = false;
    Look shown_;
    bool checkPending_ = false;
    int repaintsRequested_ = 0;
    CaptionLayout caption_;
    // Set once the caption changed by itself: the fill and border kept as
    // drawn, for new captions to be drawn on.
    bool keepFill_ = false;
    QImage keptFill_;
};

// Windows colour value to QColor; kNone gives a fully transparent colour.
QColor winColor(int value);

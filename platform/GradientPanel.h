#pragma once
// A panel filled with two stacked gradients and a caption drawn with a
// vertical text gradient. Colours are kept as Windows colour values
// (0x00BBGGRR, as decimal ints) because the program compares them: the
// dashboard's fill colour is the online state.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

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

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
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
};

// Windows colour value to QColor; kNone gives a fully transparent colour.
QColor winColor(int value);

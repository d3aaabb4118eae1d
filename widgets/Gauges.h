// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Painted stand-ins for the skinned arc gauge and the bitmap speed buttons.
// Nothing here loads image files: the pictures are drawn with QPainter.
#include <QString>
#include <QToolButton>
#include <QWidget>

class QPainter;
class QRectF;

// A round gauge: the arc from the lower left, over the top, to the lower right
// is the scale; the part up to the position is drawn in the progress colour,
// the position itself is written in the middle.
class ArcGauge : public QWidget {
    Q_OBJECT

public:
    explicit ArcGauge(QWidget* parent = nullptr);

    int maximum() const { return maximum_; }
    // A maximum below 1 is taken as 1; the position is clamped into the new range.
    void setMaximum(int maximum);
    int position() const { return position_; }
    // Clamped into 0..maximum.
    void setPosition(int position);
    int lineWidth() const { return lineWidth_; }
    void setLineWidth(int width);
    // Windows colour value (0x00BBGGRR).
    int progressColor() const { return progressColor_; }
    void setProgressColor(int color);
    // What the middle of the gauge shows: the position in decimal.
    QString text() const { return QString::number(position_); }

    QSize sizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maximum_ = 100;
    int position_ = 0;
    int lineWidth_ = 10;
    int progressColor_ = 33023;
};

// A checkable speed button showing one picture of the main window's image list.
class PictureButton : public QToolButton {
    Q_OBJECT

public:
    // The pictures this button can show (image-list indexes).
    enum Image {
        MeasuringCupWhite = 22,  // "maatbeker wit"
        FuelPumpWhite = 23,      // "Fuel pump"
        FuelPumpOrange = 28,     // "3_Fuel pump_orange"
        MeasuringCupOrange = 29, // "4_maatbeker_orange"
    };

    explicit PictureButton(QWidget* parent = nullptr);

    int imageIndex() const { return imageIndex_; }
    // Any other index shows no picture.
    void setImageIndex(int index);

    // Draws picture `index` into `box`; used for the button and the splash.
    static void paintImage(QPainter& p, const QRectF& box, int index);

    QSize sizeHint() const override { return {50, 50}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int imageIndex_ = -1;
};

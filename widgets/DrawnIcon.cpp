// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DrawnIcon.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <memory>

namespace {
// Turns a drawing callback, given in the coordinates of a designed size, into pixmaps that are
// drawn only when asked for and cached by pixel width, pixel height and whether the mode is
// Disabled. Both paint and pixmap go through scaledPixmap: paint passes the target device's pixel
// ratio, and pixmap passes 1. The callback sits behind a shared pointer, so clones made by clone
// share one drawing while each clone keeps its own cache. The Disabled mode gets the same drawing
// at 35% opacity, and every other mode uses the plain picture.
class DrawnIconEngine : public QIconEngine {
public:
    using Drawing = std::shared_ptr<const std::function<void(QPainter&)>>;
    DrawnIconEngine(QSize designed, Drawing draw) : designed_(designed), draw_(std::move(draw)) {}

    QIconEngine* clone() const override { return new DrawnIconEngine(designed_, draw_); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Keeps the designed proportions: a 16x16 design asked for at 32x24 yields 24x24.
        return designed_.scaled(size, Qt::KeepAspectRatio);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {designed_}; }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // Works in device pixels: 16x16 asked for at ratio 2 becomes 32x32.
        const QSize pixels = actualSize(size * scale, mode, QIcon::Off);
        // An empty size, such as 0x0, returns a null pixmap and leaves the cache unchanged.
        if (pixels.isEmpty())
            return {};
        const Key key{pixels.width(), pixels.height(), mode == QIcon::Disabled};
        // On a miss, operator[] inserts a null pixmap, so isNull marks an entry that has not been
        // drawn yet.
        QPixmap& pm = cache_[key];
        if (pm.isNull()) {
            QPixmap drawn(pixels);
            drawn.fill(Qt::transparent);
            QPainter p(&drawn);
            p.setRenderHint(QPainter::Antialiasing);
            // Stretches the designed coordinates onto the pixel size, so the callback never needs
            // to know the real size.
            p.scale(qreal(pixels.width()) / designed_.width(), qreal(pixels.height()) / designed_.height());
            (*draw_)(p);
            p.end();
            if (key.disabled) {
                // Faded for the disabled keys.
                pm = QPixmap(pixels);
                pm.fill(Qt::transparent);
                QPainter g(&pm);
                g.setOpacity(0.35);
                g.drawPixmap(0, 0, drawn);
            } else {
                pm = drawn;
            }
        }
        QPixmap out = pm;
        // A 32x32 result at ratio 2 takes up 16x16 logical pixels where it is drawn.
        out.setDevicePixelRatio(scale);
        return out;
    }

private:
    struct Key {
        int width;
        int height;
        bool disabled;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed = 0) { return qHashMulti(seed, k.width, k.height, k.disabled); }

    QSize designed_;
    Drawing draw_;
    QHash<Key, QPixmap> cache_;
};
} // namespace

QIcon DrawnIcon(QSize designed, std::function<void(QPainter&)> draw)
{
    return QIcon(new DrawnIconEngine(designed, std::make_shared<const std::function<void(QPainter&)>>(std::move(draw))));
}

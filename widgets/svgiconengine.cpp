/*
 * Renders one SVG to pixmaps in the colours of the current skin. The three drawing entry points
 * all end in draw(), which recolours the artwork, rasterises it and keeps the result in Qt's
 * shared pixmap cache. The ink colour is read from the application palette on each call and is
 * part of the cache key, so a new ink leads to a new entry and nothing has to be invalidated.
 */
#include "widgets/svgiconengine.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <cmath>
#include <utility>

namespace zelto {

SvgIconEngine::SvgIconEngine(QByteArray ySvg, QPalette::ColorRole eInk) : m_ySvg(std::move(ySvg)), m_eInk(eInk)
{
    // The renderer is a temporary: only its verdict is kept, and draw() parses the recoloured text
    // again on a cache miss.
    m_bValid = QSvgRenderer(m_ySvg).isValid();
    m_nHash = qHash(m_ySvg);
}

QByteArray SvgIconEngine::artworkTextColour()
{
    return QByteArrayLiteral("#232629");
}

QColor SvgIconEngine::inkFor(QIcon::Mode mode) const
{
    // Normal, active and selected icons share the Active group's ink.
    const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
    return QApplication::palette().color(group, m_eInk);
}

QByteArray SvgIconEngine::coloured(QIcon::Mode mode) const
{
    QByteArray ySvg = m_ySvg;
    // A plain byte replacement: it also hits the colour inside a style block, but only where it is
    // spelled exactly like artworkTextColour(), lower case included.
    return ySvg.replace(artworkTextColour(), inkFor(mode).name().toLatin1());
}

QPixmap SvgIconEngine::draw(const QSize& size, QIcon::Mode mode, qreal fScale) const
{
    // Logical size to device pixels, halves rounding up: 22 at a scale of 1.25 is 27.5 and becomes
    // 28.
    const QSize pixels(
        static_cast<int>(std::lround(size.width() * fScale)), static_cast<int>(std::lround(size.height() * fScale)));
    if (!m_bValid || pixels.isEmpty())
        return QPixmap();

    const QString sKey = QStringLiteral("zelto-svg-%1-%2x%3-%4-%5")
                             .arg(m_nHash)
                             .arg(pixels.width())
                             .arg(pixels.height())
                             .arg(inkFor(mode).name())
                             .arg(int(mode));
    QPixmap pixmap;
    if (QPixmapCache::find(sKey, &pixmap))
        return pixmap;

    QSvgRenderer renderer(coloured(mode));
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    pixmap = QPixmap(pixels);
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is read or replaced below.
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    // Coloured parts of the artwork fade like any other disabled icon.
    if (mode == QIcon::Disabled) {
        QStyleOption option;
        option.palette = QApplication::palette();
        pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }
    // Set only after rendering, so that the painter above worked in plain device pixels.
    pixmap.setDevicePixelRatio(fScale);
    QPixmapCache::insert(sKey, pixmap);
    return pixmap;
}

QPixmap SvgIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State)
{
    return draw(size, mode, 1.0);
}

QPixmap SvgIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal fScale)
{
    return draw(size, mode, fScale);
}

void SvgIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State)
{
    // A painter without a device falls back to one pixel per logical unit.
    const qreal fScale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, draw(rect.size(), mode, fScale));
}

QSize SvgIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    return m_bValid ? size : QSize();
}

QIconEngine* SvgIconEngine::clone() const
{
    return new SvgIconEngine(*this);
}

QString SvgIconEngine::key() const
{
    return QStringLiteral("zelto-svg");
}

bool SvgIconEngine::isNull()
{
    return !m_bValid;
}

} // namespace zelto

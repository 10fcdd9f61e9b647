#pragma once

#include <QByteArray>
#include <QIconEngine>
#include <QPalette>

namespace zelto {

// Draws one SVG icon at any size. The artwork's text-coloured parts take a colour of the application
// palette at drawing time, so monochrome icons stay visible on dark and light skins alike.
class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(QByteArray ySvg, QPalette::ColorRole eInk);

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal fScale) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

    // The colour the artwork draws its text-coloured parts in ("#232629" in the icon set).
    static QByteArray artworkTextColour();

private:
    QColor inkFor(QIcon::Mode mode) const;
    QByteArray coloured(QIcon::Mode mode) const;
    QPixmap draw(const QSize& size, QIcon::Mode mode, qreal fScale) const;

    QByteArray m_ySvg;
    QPalette::ColorRole m_eInk;
    bool m_bValid;
    size_t m_nHash; // tells the artworks apart in the shared pixmap cache
};

} // namespace zelto

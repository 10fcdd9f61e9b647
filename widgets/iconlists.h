#pragma once

#include <QIcon>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace zelto {

// A list of named SVG icons of one nominal size, drawn at that size times the screen's Scale.
// Names may repeat; a name finds its first index.
class SvgIconList {
public:
    // The toolbar list: 32 pixels, 32 names (indexes 0..31; "play" is at 2 and 13).
    static SvgIconList SVGIconImageList1(double fScale = 1.0);
    // The footer and menu list: 16 pixels, 8 names (indexes 0..7).
    static SvgIconList SVGIconImageList2(double fScale = 1.0);
    // What a camera does, on its tab: 16 pixels, "tab-connecting", "tab-live", "tab-stalled", "tab-refused".
    static SvgIconList TabStateIcons(double fScale = 1.0);

    // eInk: the palette colour that the artwork's text-coloured parts take; icons on fields and lists
    // want QPalette::Text, icons on the window and its buttons and menus QPalette::WindowText.
    SvgIconList(int nSize, QStringList yNames, double fScale = 1.0, QPalette::ColorRole eInk = QPalette::WindowText);

    int size() const { return m_nSize; } // nominal size in pixels at 96 dots per inch
    double scale() const { return m_fScale; }
    void setScale(double fScale);
    QSize iconSize() const; // size × Scale, halves to the even neighbour

    int count() const { return m_yNames.size(); }
    const QStringList& names() const { return m_yNames; }
    QString name(int nIndex) const;          // empty when out of range
    int indexOf(const QString& sName) const; // first index, -1 when absent (exact case)

    // The icon (drawn at whatever size asks, iconSize() being the list's own); a null icon for an
    // unknown name or an index out of range. Its text-coloured parts follow the current skin.
    QIcon icon(int nIndex) const;
    QIcon icon(const QString& sName) const;

    // The SVG resource behind a name (":/zelto/icons/<name>.svg").
    static QString resourcePath(const QString& sName);

private:
    QIcon render(const QString& sName) const;

    int m_nSize;
    QStringList m_yNames;
    double m_fScale;
    QPalette::ColorRole m_eInk;
    mutable std::vector<QIcon> m_yCache; // loaded on first use
};

} // namespace zelto

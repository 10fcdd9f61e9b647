/*
 * Holds lists of icon names and turns them into QIcons from SVG resources on demand. The
 * constructor registers the resources and makes one empty cache slot per name. Asking by name goes
 * through indexOf to the index form, which fills the slot by way of render and hands out the
 * cached icon afterwards.
 */
#include "widgets/iconlists.h"

#include <QFile>

#include "settings/scaling.h"
#include "widgets/svgiconengine.h"

#include <cmath>
#include <utility>

// The icons are compiled into this static library; its resource table must be registered by hand,
// since no code refers to it and the linker would drop it.
static void registerIconResources()
{
    // The static's initialiser runs once, however many lists are made. Q_INIT_RESOURCE cannot be
    // used inside a namespace, so this function stands outside zelto.
    static const bool bDone = [] {
        Q_INIT_RESOURCE(zelto_icons);
        return true;
    }();
    (void)bDone;
}

namespace zelto {

SvgIconList SvgIconList::SVGIconImageList1(double fScale)
{
    return SvgIconList(32,
        {"save", "exit", "play", "add", "delete", "copy", "clear", "select", "selectall", "speaker", "SpeakerMute",
            "pause", "stop", "play", "record", "StopRecord", "1", "2", "3", "4", "screenshot", "web-camera", "refresh",
            "about", "fullscreen", "aspect-ratio", "zoom", "rotate", "singletab", "recentfiles", "find", "help"},
        fScale);
}

SvgIconList SvgIconList::SVGIconImageList2(double fScale)
{
    return SvgIconList(16, {"play", "pause", "stop", "screenshot", "record", "StopRecord", "help", "about"}, fScale);
}

SvgIconList SvgIconList::TabStateIcons(double fScale)
{
    return SvgIconList(16, {"tab-connecting", "tab-live", "tab-stalled", "tab-refused"}, fScale);
}

// The cache is sized from m_yNames because yNames has been moved from by then; this needs m_yNames
// declared before m_yCache.
SvgIconList::SvgIconList(int nSize, QStringList yNames, double fScale, QPalette::ColorRole eInk)
    : m_nSize(nSize), m_yNames(std::move(yNames)), m_fScale(fScale), m_eInk(eInk),
      m_yCache(static_cast<size_t>(m_yNames.size()))
{
    registerIconResources();
}

void SvgIconList::setScale(double fScale)
{
    // The cached icons stay valid: the scale only enters iconSize(), not the loaded artwork.
    m_fScale = fScale;
}

QSize SvgIconList::iconSize() const
{
    const int nSide = zelto::scaled(m_nSize, m_fScale);
    return QSize(nSide, nSide);
}

QString SvgIconList::name(int nIndex) const
{
    return m_yNames.value(nIndex);
}

int SvgIconList::indexOf(const QString& sName) const
{
    return m_yNames.indexOf(sName);
}

QIcon SvgIconList::icon(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_yNames.size())
        return QIcon();
    // Each index has its own slot, so "play" at 2 and at 13 is loaded separately. A failed load
    // leaves the slot null and is tried again at the next call.
    QIcon& cached = m_yCache[static_cast<size_t>(nIndex)];
    if (cached.isNull())
        cached = render(m_yNames.at(nIndex));
    return cached;
}

QIcon SvgIconList::icon(const QString& sName) const
{
    return icon(indexOf(sName));
}

QString SvgIconList::resourcePath(const QString& sName)
{
    return QStringLiteral(":/zelto/icons/%1.svg").arg(sName);
}

QIcon SvgIconList::render(const QString& sName) const
{
    QFile file(resourcePath(sName));
    if (!file.open(QIODevice::ReadOnly))
        return QIcon();
    auto* engine = new SvgIconEngine(file.readAll(), m_eInk);
    if (engine->isNull()) {
        // No QIcon owns the engine yet, so it has to be freed here.
        delete engine;
        return QIcon();
    }
    return QIcon(engine); // takes the engine
}

} // namespace zelto

// The icon lists: names found by name, real artwork behind every name, sizes that follow Scale.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QPixmap>

#include <gtest/gtest.h>

#include "tests/windows/qtprinting.h"

#include "widgets/iconlists.h"
#include "widgets/skinstyler.h"

using zelto::SkinStyler;
using zelto::SvgIconList;

namespace {

// Pixel counts for one icon. nLight and nRed are both parts of nOpaque and are judged separately,
// so the tests compare each with nOpaque and not with each other.
struct Ink {
    int nOpaque = 0;
    int nLight = 0; // opaque pixels lighter than mid-grey
    int nRed = 0;   // opaque pixels clearly red
};

Ink inkOf(const QPixmap& pixmap)
{
    Ink ink;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels less than about half opaque are left out, so the faint edges of smoothed
            // shapes do not blur the counts.
            if (c.alpha() < 128)
                continue;
            ++ink.nOpaque;
            // Each comparison adds 0 or 1. Pure red (255, 0, 0) counts as red but not as light,
            // because its lightness is only in the middle of the range.
            ink.nLight += c.lightness() > 128;
            ink.nRed += c.red() > 150 && c.green() < 120 && c.blue() < 120;
        }
    return ink;
}

} // namespace

TEST(IconLists, NamesFindTheirFirstPlaceExactly)
{
    for (const SvgIconList& list : {SvgIconList::SVGIconImageList1(), SvgIconList::SVGIconImageList2()}) {
        SCOPED_TRACE(list.size());
        ASSERT_GT(list.count(), 0);
        for (int i = 0; i < list.count(); ++i) {
            // For a name held twice, the later place finds the earlier one, so nFirst may be below
            // i but never above it.
            const int nFirst = list.indexOf(list.name(i));
            EXPECT_EQ(nFirst, list.names().indexOf(list.name(i))) << list.name(i).toStdString();
            EXPECT_LE(nFirst, i);
        }
    }
    // The toolbar list holds "play" twice; a name compares with its case.
    const SvgIconList list1 = SvgIconList::SVGIconImageList1();
    // Strictly less holds only if "play" is present at two different places.
    EXPECT_LT(list1.indexOf("play"), list1.names().lastIndexOf("play"));
    EXPECT_GE(list1.indexOf("SpeakerMute"), 0);
    EXPECT_EQ(list1.indexOf("speakermute"), -1);
}

TEST(IconLists, EveryNameDrawsRealArtworkAtBothSizesAndScales)
{
    // A default QSize has a width of -1, so the first scale passes with any real size. The scales
    // must stay in rising order for the later comparisons.
    QSize previous1, previous2;
    for (double fScale : {1.0, 1.5, 2.0}) {
        // A larger scale draws larger icons.
        EXPECT_GT(SvgIconList::SVGIconImageList1(fScale).iconSize().width(), previous1.width());
        EXPECT_GT(SvgIconList::SVGIconImageList2(fScale).iconSize().width(), previous2.width());
        previous1 = SvgIconList::SVGIconImageList1(fScale).iconSize();
        previous2 = SvgIconList::SVGIconImageList2(fScale).iconSize();
        for (const SvgIconList& list : {SvgIconList::SVGIconImageList1(fScale), SvgIconList::SVGIconImageList2(fScale),
                 SvgIconList::TabStateIcons(fScale)}) {
            for (int i = 0; i < list.count(); ++i) {
                SCOPED_TRACE(QString("%1 px, scale %2, #%3 %4")
                                 .arg(list.size())
                                 .arg(fScale)
                                 .arg(i)
                                 .arg(list.name(i))
                                 .toStdString());
                const QIcon byIndex = list.icon(i);
                const QIcon byName = list.icon(list.name(i));
                ASSERT_FALSE(byIndex.isNull());
                ASSERT_FALSE(byName.isNull());
                const QPixmap pixmap = byIndex.pixmap(list.iconSize());
                ASSERT_FALSE(pixmap.isNull());
                // The size is compared in device-independent pixels, so a screen with a higher
                // pixel ratio does not break the check.
                EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), list.iconSize());
                // Something is drawn, and it is not a filled square.
                const Ink ink = inkOf(pixmap);
                // Counted in real pixels, as inkOf counts them. For a 32 x 32 pixmap the area is
                // 1024, so the ink must be more than 25 and less than 921 pixels.
                const int nArea = pixmap.width() * pixmap.height();
                EXPECT_GT(ink.nOpaque, nArea / 40);
                EXPECT_LT(ink.nOpaque, nArea * 9 / 10);
                // By name only a drawable icon is asked for, since a repeated name leads to its
                // first place and not to index i.
                EXPECT_FALSE(byName.pixmap(list.iconSize()).isNull());
            }
        }
    }
}

TEST(IconLists, UnknownNamesAndIndexesGiveNoIcon)
{
    const SvgIconList list = SvgIconList::SVGIconImageList2();
    EXPECT_TRUE(list.icon("no-such-icon").isNull());
    EXPECT_TRUE(list.icon(-1).isNull());
    // Index 8 lies past the end of this list, and both the icon and the name must come back empty.
    EXPECT_TRUE(list.icon(8).isNull());
    EXPECT_EQ(list.name(8), QString());
    // Here the index is valid but the name has no artwork behind it, which must also give a null
    // icon.
    EXPECT_TRUE(SvgIconList(16, {"not-in-the-resources"}).icon(0).isNull());
}

TEST(IconLists, SizeFollowsScaleWithHalvesToTheEvenNeighbour)
{
    struct Case {
        int nSize;
        double fScale;
        int nExpected;
    };
    // 32 x 1.015625 = 32.5 becomes 32 and 16 x 1.03125 = 16.5 becomes 16, where rounding halves up
    // would give 33 and 17. 16 x 1.09375 = 17.5 becomes 18, which rules out simply dropping the
    // fraction.
    const Case yCases[] = {
        {32, 1.0, 32}, {16, 1.0, 16}, {32, 1.5, 48}, {16, 1.5, 24}, {16, 1.25, 20}, {32, 1.015625, 32}, // 32.5
        {16, 1.03125, 16},                                                                              // 16.5
        {16, 1.09375, 18},                                                                              // 17.5
    };
    for (const Case& c : yCases) {
        SCOPED_TRACE(QString("%1 x %2").arg(c.nSize).arg(c.fScale).toStdString());
        SvgIconList list(c.nSize, {"play"}, c.fScale);
        EXPECT_EQ(list.iconSize(), QSize(c.nExpected, c.nExpected));
        // Going back to 1.0 first makes the next call a real change, so setScale is tested as well
        // as the constructor. The drawn icon must then have the same size.
        list.setScale(1.0);
        list.setScale(c.fScale);
        EXPECT_EQ(list.icon(0).pixmap(list.iconSize()).deviceIndependentSize().toSize(), list.iconSize());
    }
}

TEST(IconLists, MonochromeArtworkTakesTheSkinsInkAndColouredArtworkKeepsItsOwn)
{
    // Both lists are made before any skin is applied and are used through all three, so their
    // icons have to follow a change of skin.
    const SvgIconList onWindow = SvgIconList::SVGIconImageList1();
    // The Text role asks for the ink of fields, where the list above uses its default, the ink of
    // the window.
    const SvgIconList onFields(16, {"play", "record"}, 1.0, QPalette::Text);
    struct Case {
        const char* sSkin;
        bool bLightOnWindow;
        bool bLightOnFields;
    };
    // Office2010Black has a dark window and white fields: the same artwork needs both inks.
    const Case yCases[] = {
        {"VisualStudio2013Dark", true, true}, {"Office2019White", false, false}, {"Office2010Black", true, false}};
    QMap<QString, QColor> yMarks; // the middle of each state icon, which no skin changes
    for (const Case& c : yCases) {
        SCOPED_TRACE(c.sSkin);
        SkinStyler::apply(c.sSkin);
        for (const SvgIconList* list : {&onWindow, &onFields}) {
            const bool bLight = list == &onWindow ? c.bLightOnWindow : c.bLightOnFields;
            const Ink play = inkOf(list->icon("play").pixmap(list->iconSize()));
            // Most of the icon's opaque pixels decide whether its ink is light, so a few stray
            // pixels do not matter.
            EXPECT_EQ(play.nLight > play.nOpaque / 2, bLight) << list->size() << " px";
            const Ink record = inkOf(list->icon("record").pixmap(list->iconSize()));
            // "record" has to stay mainly red on every skin and in both lists, unlike "play".
            EXPECT_GT(record.nRed, record.nOpaque / 2);
        }
        // A tab's state icon: its ring (right edge, halfway down) in the window's ink, its mark in its own
        // colour whatever the skin.
        const SvgIconList states = SvgIconList::TabStateIcons();
        for (const QString& sName : states.names()) {
            const QImage image = states.icon(sName).pixmap(32, 32).toImage();
            EXPECT_EQ(image.pixelColor(29, 16).lightness() > 128, c.bLightOnWindow) << sName.toStdString();
            const QColor mark = image.pixelColor(16, 16);
            // On the first skin the map has no entry, so value() returns mark itself and the check
            // passes. Later skins are compared with the colour stored before them.
            EXPECT_EQ(yMarks.value(sName, mark), mark) << sName.toStdString();
            yMarks.insert(sName, mark);
        }
    }
    // The skin applies to the whole application, so the base look is restored for the tests that
    // run afterwards.
    SkinStyler::applyBaseLook();
}

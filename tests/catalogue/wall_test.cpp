// The camera wall's core: layout geometry, the choice of stream, the stored walls.
#include "catalogue/wall.h"

#include "tests/catalogue/cataloguefixture.h"

#include <QDir>
#include <QSet>

using zelto::EWallLayout;
using zelto::EWallStream;
using zelto::WallLayouts;

namespace {

struct LayoutCase {
    EWallLayout eLayout;
    const char* sKey;
    QList<QRect> yRects; // on a 1200 × 900 wall
};

} // namespace

TEST(WallLayoutTest, PanesCoverTheWallInReadingOrderWithoutOverlap)
{
    const QSize cArea(1200, 900);
    const LayoutCase cases[] = {
        {EWallLayout::One, "1", {QRect(0, 0, 1200, 900)}},
        {EWallLayout::Grid2, "2x2",
            {QRect(0, 0, 600, 450), QRect(600, 0, 600, 450), QRect(0, 450, 600, 450), QRect(600, 450, 600, 450)}},
        {EWallLayout::Grid3, "3x3",
            {QRect(0, 0, 400, 300), QRect(400, 0, 400, 300), QRect(800, 0, 400, 300), QRect(0, 300, 400, 300),
                QRect(400, 300, 400, 300), QRect(800, 300, 400, 300), QRect(0, 600, 400, 300),
                QRect(400, 600, 400, 300), QRect(800, 600, 400, 300)}},
        {EWallLayout::Grid4, "4x4", {}},
        {EWallLayout::OnePlusFive, "1+5",
            {QRect(0, 0, 800, 600), QRect(800, 0, 400, 300), QRect(800, 300, 400, 300), QRect(0, 600, 400, 300),
                QRect(400, 600, 400, 300), QRect(800, 600, 400, 300)}},
        {EWallLayout::OnePlusSeven, "1+7",
            {QRect(0, 0, 900, 675), QRect(900, 0, 300, 225), QRect(900, 225, 300, 225), QRect(900, 450, 300, 225),
                QRect(0, 675, 300, 225), QRect(300, 675, 300, 225), QRect(600, 675, 300, 225),
                QRect(900, 675, 300, 225)}},
    };
    const int yCounts[] = {1, 4, 9, 16, 6, 8};
    ASSERT_EQ(WallLayouts::all().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const LayoutCase& c = cases[i];
        SCOPED_TRACE(c.sKey);
        EXPECT_EQ(WallLayouts::paneCount(c.eLayout), yCounts[i]);
        EXPECT_EQ(WallLayouts::key(c.eLayout), QLatin1String(c.sKey));
        EXPECT_EQ(WallLayouts::fromKey(QLatin1String(c.sKey)), c.eLayout);
        for (int n = 0; n < c.yRects.size(); ++n)
            EXPECT_EQ(WallLayouts::paneRect(c.eLayout, n, cArea), c.yRects[n]) << "pane " << n;
        // Every pixel of the wall belongs to exactly one pane, on an area that does not divide evenly.
        const QSize cOdd(1001, 667);
        qint64 nCovered = 0;
        for (int n = 0; n < WallLayouts::paneCount(c.eLayout); ++n) {
            const QRect r = WallLayouts::paneRect(c.eLayout, n, cOdd);
            EXPECT_TRUE(QRect(QPoint(), cOdd).contains(r)) << "pane " << n;
            nCovered += qint64(r.width()) * r.height();
            for (int m = 0; m < n; ++m)
                EXPECT_FALSE(r.intersects(WallLayouts::paneRect(c.eLayout, m, cOdd))) << n << " and " << m;
        }
        EXPECT_EQ(nCovered, qint64(cOdd.width()) * cOdd.height());
        EXPECT_TRUE(WallLayouts::paneRect(c.eLayout, yCounts[i], cArea).isNull());
    }
    EXPECT_EQ(WallLayouts::fromKey(QStringLiteral("5x5")), EWallLayout::Grid2);
}

TEST(WallStreamTest, NarrowPanesPlayTheSubStream)
{
    struct Case {
        int nWidth;
        bool bEnlarged;
        bool bHasSub;
        EWallStream eExpected;
    };
    const Case cases[] = {
        {320, false, true, EWallStream::Sub},   // a pane of a 4x4 wall on a laptop
        {799, false, true, EWallStream::Sub},   // just under the rule
        {800, false, true, EWallStream::Main},  // from the rule on
        {1920, false, true, EWallStream::Main}, // a single pane on a full HD screen
        {320, true, true, EWallStream::Main},   // enlarged or full screen, however small the window
        {320, false, false, EWallStream::Main}, // no sub stream
        {0, false, true, EWallStream::Sub},     // not laid out yet: the cheap stream first
    };
    for (const Case& c : cases)
        EXPECT_EQ(zelto::ChooseWallStream(c.nWidth, c.bEnlarged, c.bHasSub), c.eExpected)
            << c.nWidth << " enlarged " << c.bEnlarged << " sub " << c.bHasSub;
}

class WallStoreTest : public CatalogueTest { };

TEST_F(WallStoreTest, WallsComeBackAsStoredAndAGarbledFileIsKeptAside)
{
    const QString sPath = zelto::WallStore::path();
    zelto::TWallFile cEmpty = zelto::WallStore::load(sPath).valueOr({});
    EXPECT_EQ(cEmpty, zelto::TWallFile()) << "no file yet: no walls and no failure";

    zelto::TStoredWall cOpen{QString(), EWallLayout::OnePlusSeven,
        {{3, QStringLiteral("Вход")}, {}, {7, QStringLiteral("Двор \"юг\"")}}, QStringLiteral("HDMI-1"),
        QRect(-1920, 40, 1280, 720), true};
    zelto::TStoredWall cNamed{
        QStringLiteral("Нощ"), EWallLayout::Grid3, {{1, QStringLiteral("Гараж")}}, QString(), QRect(), false};
    const zelto::TWallFile cWalls{{cOpen}, {cNamed}};
    ASSERT_TRUE(Succeeded(zelto::WallStore::save(sPath, cWalls)));
    const auto read = zelto::WallStore::load(sPath);
    ASSERT_TRUE(Succeeded(read));
    EXPECT_EQ(read.value(), cWalls);

    QFile cFile(sPath);
    ASSERT_TRUE(cFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cFile.write("{\"open\": [ {\"layout\": ");
    cFile.close();
    const auto garbled = zelto::WallStore::load(sPath);
    ASSERT_FALSE(garbled.ok());
    EXPECT_TRUE(garbled.error().contains(sPath)) << garbled.error().toStdString();
    EXPECT_FALSE(QFile::exists(sPath)) << "moved aside, so the next save does not write over it";
    const QStringList yAside = QDir(QFileInfo(sPath).path()).entryList({QStringLiteral("walls.json.broken-*")});
    ASSERT_EQ(yAside.size(), 1);
    EXPECT_TRUE(garbled.error().contains(yAside[0]));
    ASSERT_TRUE(Succeeded(zelto::WallStore::save(sPath, cWalls)));
    EXPECT_EQ(zelto::WallStore::load(sPath).valueOr({}), cWalls);
}

TEST_F(WallStoreTest, ACameraKeepsItsIdentityWhenRenamed)
{
    openCatalogue();
    addCamera(QStringLiteral("Вход"));
    addCamera(QStringLiteral("Двор"));
    const auto before = zelto::CameraNamesById(DB);
    ASSERT_TRUE(Succeeded(before));
    const qint64 nYard = before.value().key(QStringLiteral("Двор"));
    ASSERT_NE(nYard, 0);
    ASSERT_TRUE(QSelect->locate(QStringLiteral("Двор")));
    QSelect->setFieldText(QStringLiteral("NAME"), QStringLiteral("Заден двор"));
    ASSERT_TRUE(Succeeded(QSelect->post()));
    const auto after = zelto::CameraNamesById(DB);
    ASSERT_TRUE(Succeeded(after));
    EXPECT_EQ(after.value().value(nYard), QStringLiteral("Заден двор"));
    EXPECT_EQ(after.value().size(), 2);
}

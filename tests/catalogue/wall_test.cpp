// The camera wall's core: layout geometry, the choice of stream, the stored walls.
#include "catalogue/wall.h"

#include "tests/catalogue/cataloguefixture.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

const zelto::TWallFile kSomeWalls{{{QString(), EWallLayout::Grid3, {{2, QStringLiteral("Портал")}},
                                      QStringLiteral("HDMI-1"), QRect(0, 0, 900, 600), false}},
    {}};

QStringList AsideCopies(const QString& sPath)
{
    return QDir(QFileInfo(sPath).path())
        .entryList({QStringLiteral("walls.json.broken-*")}, QDir::System | QDir::AllEntries);
}

std::string Bytes(const QString& sPath)
{
    QFile cFile(sPath);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll().toStdString() : std::string("<unreadable>");
}

} // namespace

// Whatever stands where walls.json should be, the start neither waits, nor reads without end, nor follows
// it elsewhere: it is moved aside with a message, and the walls start empty.
TEST_F(WallStoreTest, AnythingButAModestRegularFileIsMovedAsideUnread)
{
    QTemporaryDir cElsewhere;
    ASSERT_TRUE(cElsewhere.isValid());
    const QString sOtherJson = cElsewhere.filePath(QStringLiteral("other.json"));
    {
        QFile cOther(sOtherJson);
        ASSERT_TRUE(cOther.open(QIODevice::WriteOnly));
        cOther.write("{\"open\": [], \"named\": []}");
    }
    struct Case {
        const char* sWhat;
        std::function<bool(const QString&)> fnMake;
    };
    const std::vector<Case> cases = {
        {"a link to /dev/zero", [](const QString& s) { return QFile::link(QStringLiteral("/dev/zero"), s); }},
        {"a link to a walls file elsewhere", [&](const QString& s) { return QFile::link(sOtherJson, s); }},
        {"a dangling link", [&](const QString& s) { return QFile::link(cElsewhere.filePath("none.json"), s); }},
        {"a FIFO", [](const QString& s) { return ::mkfifo(QFile::encodeName(s).constData(), 0600) == 0; }},
        {"a folder", [](const QString& s) { return QDir().mkdir(s); }},
        {"a file of 5 MB",
            [](const QString& s) {
                QFile cFile(s);
                return cFile.open(QIODevice::WriteOnly) &&
                    cFile.write("{\"open\": [], \"named\": []}" + QByteArray(5 * 1024 * 1024, ' ')) > 0;
            }},
    };
    const QString sPath = zelto::WallStore::path();
    for (const Case& c : cases) {
        for (const QString& sAside : AsideCopies(sPath))
            ASSERT_TRUE(QFile::remove(QFileInfo(sPath).dir().filePath(sAside)) ||
                QDir(QFileInfo(sPath).dir().filePath(sAside)).removeRecursively());
        ASSERT_TRUE(c.fnMake(sPath)) << c.sWhat;
        const auto loaded = zelto::WallStore::load(sPath);
        ASSERT_FALSE(loaded.ok()) << c.sWhat;
        EXPECT_TRUE(loaded.error().contains(sPath)) << c.sWhat << ": " << loaded.error().toStdString();
        const QStringList yAside = AsideCopies(sPath);
        ASSERT_EQ(yAside.size(), 1) << c.sWhat;
        EXPECT_TRUE(loaded.error().contains(yAside[0])) << c.sWhat << ": " << loaded.error().toStdString();
        EXPECT_FALSE(QFileInfo(sPath).exists() || QFileInfo(sPath).isSymLink()) << c.sWhat;
        ASSERT_TRUE(Succeeded(zelto::WallStore::save(sPath, kSomeWalls))) << c.sWhat;
        EXPECT_EQ(zelto::WallStore::load(sPath).valueOr({}), kSomeWalls) << c.sWhat;
        ASSERT_TRUE(QFile::remove(sPath));
    }
    EXPECT_EQ(Bytes(sOtherJson), "{\"open\": [], \"named\": []}") << "the link's target is left as it was";
    EXPECT_FALSE(QFile::exists(cElsewhere.filePath("none.json"))) << "a dangling link's target is not made";
}

// A link put in the file's place while the program runs is replaced by the file, not written through.
TEST_F(WallStoreTest, ASaveWritesAPrivateFileInPlaceOfALink)
{
    QTemporaryDir cElsewhere;
    ASSERT_TRUE(cElsewhere.isValid());
    const QString sTarget = cElsewhere.filePath(QStringLiteral("target.json"));
    const QString sPath = zelto::WallStore::path();
    const mode_t nOldMask = ::umask(022);
    for (const bool bTargetExists : {true, false}) {
        if (bTargetExists) {
            QFile cTarget(sTarget);
            ASSERT_TRUE(cTarget.open(QIODevice::WriteOnly));
            cTarget.write("{}");
        }
        ASSERT_TRUE(QFile::link(sTarget, sPath));
        ASSERT_TRUE(Succeeded(zelto::WallStore::save(sPath, kSomeWalls)));
        EXPECT_FALSE(QFileInfo(sPath).isSymLink()) << "target there: " << bTargetExists;
        EXPECT_EQ(QFile::exists(sTarget), bTargetExists);
        if (bTargetExists) {
            EXPECT_EQ(Bytes(sTarget), "{}");
        }
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(sPath).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "target there: " << bTargetExists;
        EXPECT_EQ(zelto::WallStore::load(sPath).valueOr({}), kSomeWalls);
        ASSERT_TRUE(QFile::remove(sPath));
        QFile::remove(sTarget);
    }
    ::umask(nOldMask);
    EXPECT_TRUE(QDir(QFileInfo(sPath).path()).entryList({QStringLiteral("walls.json.*")}, QDir::Files).isEmpty())
        << "no temporary file is left behind";
}

// Entries of the lists that are not objects open no empty walls; the file as it was is kept beside.
TEST_F(WallStoreTest, EntriesThatAreNotWallsAreLeftOutAndTheFileKept)
{
    const QString sPath = zelto::WallStore::path();
    const QByteArray data = "{\"open\": [1, \"x\", null, {\"layout\": \"3x3\", \"panes\": [{\"camera\": 2, "
                            "\"name\": \"Портал\"}], \"screen\": \"HDMI-1\", \"geometry\": [0, 0, 900, 600]}], "
                            "\"named\": [[], true]}";
    QFile cFile(sPath);
    ASSERT_TRUE(cFile.open(QIODevice::WriteOnly));
    cFile.write(data);
    cFile.close();
    QString sNotice;
    const auto loaded = zelto::WallStore::load(sPath, &sNotice);
    ASSERT_TRUE(Succeeded(loaded));
    EXPECT_EQ(loaded.value(), kSomeWalls);
    EXPECT_TRUE(sNotice.contains(sPath)) << sNotice.toStdString();
    EXPECT_TRUE(sNotice.contains(QStringLiteral("(5)"))) << sNotice.toStdString();
    const QStringList yAside = AsideCopies(sPath);
    ASSERT_EQ(yAside.size(), 1);
    EXPECT_TRUE(sNotice.contains(yAside[0])) << sNotice.toStdString();
    EXPECT_EQ(Bytes(QFileInfo(sPath).dir().filePath(yAside[0])), data.toStdString());

    sNotice.clear();
    ASSERT_TRUE(Succeeded(zelto::WallStore::save(sPath, loaded.value())));
    EXPECT_EQ(zelto::WallStore::load(sPath, &sNotice).valueOr({}), kSomeWalls);
    EXPECT_TRUE(sNotice.isEmpty()) << "a clean file says nothing: " << sNotice.toStdString();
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

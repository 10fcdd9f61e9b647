// A failure the user is shown is in the program's log too, once, as it was shown.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRandomGenerator>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include <unistd.h>

#include <functional>

#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "settings/datapaths.h"
#include "settings/messagelog.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/tempdir.h"

namespace {

using zelto::test::Component;

QString SettingsFile()
{
    return QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).fileName();
}

// A folder where the settings file belongs: every write of the store fails, even root's.
void BlockSettings()
{
    QFile::remove(SettingsFile());
    ASSERT_TRUE(QDir().mkpath(SettingsFile() + QStringLiteral("/in-the-way")));
}

struct ShownFailure {
    const char* what;
    std::function<void()> fnBreak;               // before the window starts
    std::function<void(Tfrmzeltoplayer*)> fnAct; // what the user does then
    const char* shownPart;                       // a piece of the text shown
};

void PrintTo(const ShownFailure& c, std::ostream* os)
{
    *os << c.what;
}

const ShownFailure kShownFailures[] = {
    {"a hand-edited setting read at the start",
        [] { QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).setValue("SingleTab", "yes"); },
        [](Tfrmzeltoplayer*) {}, "SingleTab"},
    {"a setting the store refuses", BlockSettings,
        [](Tfrmzeltoplayer* w) {
            auto* box = Component<QCheckBox>(w, QStringLiteral("CbSingleTab"));
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        },
        "SingleTab"},
    {"a damaged history moved aside",
        [] {
            QFile file(zelto::DataPaths::file(QStringLiteral("history.ini")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("[History]\nCount=1\0\n", 20));
        },
        [](Tfrmzeltoplayer* w) { Component<QMenu>(w, QStringLiteral("PopupHistory"))->actions().last()->trigger(); },
        "history.ini.damaged"},
};

// The program's own log, as it is written to the data folder.
class LoggedFailureTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        zelto::MessageLog::install();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        zelto::MessageLog::uninstall();
        QDir(SettingsFile()).removeRecursively();
    }
    QByteArray Log() const
    {
        QFile file(DataFile(QString::fromLatin1(zelto::MessageLog::FileName)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

class ShownFailureTest : public LoggedFailureTest, public testing::WithParamInterface<ShownFailure> { };

TEST_P(ShownFailureTest, IsLoggedOnce)
{
    GetParam().fnBreak();
    ModalResponder responder(ModalResponder::Accept);
    GetParam().fnAct(StartWindow());
    ASSERT_TRUE(WaitUntil([&] { return responder.texts().join('\n').contains(QLatin1String(GetParam().shownPart)); }))
        << responder.texts().join('|').toStdString();
    CloseWindow(); // a store that refuses says so once more at the close
    const QByteArray log = Log();
    for (const QString& sShown : responder.texts())
        EXPECT_EQ(log.count(sShown.toUtf8()), 1) << sShown.toStdString() << "\nin\n" << log.constData();
}

INSTANTIATE_TEST_SUITE_P(Failures, ShownFailureTest, testing::ValuesIn(kShownFailures),
    [](const testing::TestParamInfo<ShownFailure>& info) { return std::to_string(info.index); });

// A local file libmpv cannot play: made in a folder of its own, with the reason the tab shows.
struct BadFile {
    const char* what;
    std::function<void(const QString& sFile)> fnMake;
    const char* reason;
    bool bNeedsUnprivileged; // root reads any file
};

void PrintTo(const BadFile& c, std::ostream* os)
{
    *os << c.what;
}

void WriteFile(const QString& sFile, const QByteArray& data)
{
    QFile file(sFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray RandomBytes(int nCount)
{
    QByteArray data(nCount, '\0');
    QRandomGenerator cGenerator(20270104); // the same bytes each run
    for (char& c : data)
        c = static_cast<char>(cGenerator.bounded(256));
    return data;
}

const BadFile kBadFiles[] = {
    {"random bytes", [](const QString& sFile) { WriteFile(sFile, RandomBytes(100 * 1024)); }, "непознат формат", false},
    {"a text file", [](const QString& sFile) { WriteFile(sFile, QByteArray("Не е видео.\n").repeated(200)); },
        "непознат формат", false},
    {"a file that is not there", [](const QString&) {}, "файлът не съществува", false},
    {"a file without read permission",
        [](const QString& sFile) {
            WriteFile(sFile, RandomBytes(1024));
            QFile::setPermissions(sFile, QFileDevice::WriteOwner);
        },
        "няма право за четене", true},
};

class BadFileTest : public LoggedFailureTest, public testing::WithParamInterface<BadFile> { };

TEST_P(BadFileTest, SaysWhyInTheFooterAndOnThePicture)
{
    if (GetParam().bNeedsUnprivileged && geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read permission";
    const TempDir cFolder;
    const QString sFile = QString::fromStdString(cFolder.file("clip.mp4"));
    GetParam().fnMake(sFile);
    Tfrmzeltoplayer* w = StartWindow();
    QStringList yShown;
    QObject::connect(w, &Tfrmzeltoplayer::pictureTextShown, [&](const QString& sText) { yShown << sText; });
    w->PlayFile(sFile, QStringLiteral("clip.mp4"));
    const QLabel* footer = Component<QLabel>(w, "LConnection");
    const QString sExpected =
        QStringLiteral("Файлът не може да бъде възпроизведен: ") + QString::fromUtf8(GetParam().reason);
    ASSERT_TRUE(WaitUntil([&] { return footer->text().startsWith(sExpected); })) << footer->text().toStdString();
    EXPECT_TRUE(yShown.contains(footer->text())) << yShown.join('|').toStdString();
    // The tab stays for the user to close; libmpv's invitation to drop files is not shown in it.
    EXPECT_EQ(Tabs(w)->count(), 1);
    std::string sScriptOpts;
    w->cPlayer->GetPropertyString("script-opts", sScriptOpts, false);
    EXPECT_NE(sScriptOpts.find("osc-idlescreen=no"), std::string::npos) << sScriptOpts;
    const QString sShown = footer->text();
    CloseWindow();
    EXPECT_EQ(Log().count(sShown.toUtf8()), 1) << Log().constData();
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, testing::ValuesIn(kBadFiles),
    [](const testing::TestParamInfo<BadFile>& info) { return std::to_string(info.index); });

} // namespace

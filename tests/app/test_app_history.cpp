// The history menu under cxRecent, playing when the history cannot be written, and odd or damaged history files.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTabWidget>

#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "settings/datapaths.h"
#include "settings/playhistory.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"

using zelto::test::Component;

namespace {

QStringList MenuCaptions(QMenu* menu)
{
    QStringList captions;
    for (QAction* item : menu->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return captions;
}

QAction* ItemCaptioned(QMenu* menu, const QString& sCaption)
{
    for (QAction* item : menu->actions())
        if (item->text() == sCaption)
            return item;
    return nullptr;
}

const char* const kClear = "Изтриване на последни възпроизвеждания";
// The open items head the menu whatever the history holds.
const QStringList kOpenItems{QStringLiteral("Отвори файл…\tCtrl+O"), QStringLiteral("Отвори адрес…\tCtrl+L"), "-"};

void WriteDataFile(const QString& sPath, const QByteArray& bytes)
{
    QFile file(sPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST_F(StreamTest, HistoryMenuListsPlaysNewestFirst)
{
    Tfrmzeltoplayer* w = StartWindow();
    QMenu* history = Component<QMenu>(w, "PopupHistory");
    EXPECT_EQ(MenuCaptions(history), kOpenItems + QStringList({"-", kClear}));

    w->PlayFile(Url("hd"), QStringLiteral("Първа"));
    w->PlayFile(Url("vga"), QStringLiteral("Втора"));
    w->PlayFile(UrlWithCredentials("pal", "viewer", "s3cret"), QStringLiteral("Трета"));
    EXPECT_EQ(MenuCaptions(history), kOpenItems + QStringList({"Трета", "Втора", "Първа", "-", kClear}));
    // Hints never show a password; the item keeps the full address for playing.
    QAction* third = ItemCaptioned(history, "Трета");
    EXPECT_EQ(third->toolTip(), UrlWithCredentials("pal", "viewer", "***"));
    EXPECT_EQ(third->data().toString(), UrlWithCredentials("pal", "viewer", "s3cret"));

    // An entry whose tab is open: its tab comes to the front, the order stays.
    Tabs(w)->setCurrentIndex(2);
    ItemCaptioned(history, "Първа")->trigger();
    EXPECT_EQ(Tabs(w)->count(), 3);
    EXPECT_EQ(Tabs(w)->currentIndex(), 0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Първа"));
    QCoreApplication::processEvents();
    EXPECT_EQ(MenuCaptions(history), kOpenItems + QStringList({"Трета", "Втора", "Първа", "-", kClear}));

    // A replay of a closed camera opens it again and moves it to the top.
    Component<QAction>(w, "C1")->trigger();
    ItemCaptioned(history, "Първа")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Tabs(w)->count(), 3);
    EXPECT_EQ(MenuCaptions(history), kOpenItems + QStringList({"Първа", "Трета", "Втора", "-", kClear}));

    ItemCaptioned(history, kClear)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(MenuCaptions(history), kOpenItems + QStringList({"-", kClear}));
    EXPECT_TRUE(zelto::PlayHistory().entries().isEmpty());
}

TEST_F(StreamTest, UnwritableHistoryIsReportedOnceAndCamerasStillPlay)
{
    // The data folder lies under a plain file: nothing can be written there, not even by root.
    QFile blocker(DataFile("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    zelto::DataPaths::setFolderOverride(blocker.fileName() + QStringLiteral("/data"));
    ModalResponder responder(ModalResponder::Accept);
    Tfrmzeltoplayer* w = StartWindow(); // the catalogue cannot open either, and says so
    QMenu* history = Component<QMenu>(w, "PopupHistory");
    const int nAtStart = responder.count();
    w->PlayFile(Url("hd"), QStringLiteral("A"));
    w->PlayFile(Url("vga"), QStringLiteral("B"));
    EXPECT_EQ(Tabs(w)->count(), 2);
    ASSERT_EQ(responder.count(), nAtStart + 1);
    EXPECT_EQ(responder.classes().last(), QStringLiteral("QMessageBox"));
    EXPECT_TRUE(responder.texts().last().contains(QStringLiteral("history.ini")));
    EXPECT_EQ(MenuCaptions(history), kOpenItems + QStringList({"-", kClear}));
    ASSERT_TRUE(WaitPlaying());
}

// Start-up and clearing when the file is odd; no stream needed.

TEST_F(MainWindowTest, AFarEntryUnderAnOddCountIsListedAlone)
{
    WriteDataFile(
        DataFile(QStringLiteral("history.ini")), "[History]\nCount=-1\nItem99999_Title=Far\nItem99999_URL=rtsp://x/\n");
    Tfrmzeltoplayer* w = StartWindow();
    QMenu* history = Component<QMenu>(w, "PopupHistory");
    EXPECT_EQ(MenuCaptions(history), kOpenItems + QStringList({"Far", "-", kClear}));
}

TEST_F(MainWindowTest, ADamagedHistorySetAsideIsToldWithItsPathAndLogged)
{
    const QString sPath = DataFile(QStringLiteral("history.ini"));
    WriteDataFile(sPath, "[History]\nCount=1\nItem0_Title=\xca\xe0\xec\nItem0_URL=rtsp://a\n");
    ModalResponder responder(ModalResponder::Accept);
    Tfrmzeltoplayer* w = StartWindow();
    QMenu* history = Component<QMenu>(w, "PopupHistory");
    ASSERT_EQ(responder.count(), 0);
    ItemCaptioned(history, kClear)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return responder.count() == 1; }));
    const QString sAside = sPath + QStringLiteral(".damaged");
    EXPECT_EQ(responder.classes().first(), QStringLiteral("QMessageBox"));
    EXPECT_TRUE(responder.texts().first().contains(sPath)) << qPrintable(responder.texts().first());
    EXPECT_TRUE(responder.texts().first().contains(sAside)) << qPrintable(responder.texts().first());
    EXPECT_TRUE(QFile::exists(sAside));
    QFile log(DataFile(QStringLiteral("zelto.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(sAside));
}

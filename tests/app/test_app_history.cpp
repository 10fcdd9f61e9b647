// The history menu under cxRecent, and playing when the history cannot be written.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTabWidget>

#include "app/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "settings/datapaths.h"
#include "settings/playhistory.h"
#include "tests/app/apptestsupport.h"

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

} // namespace

TEST_F(StreamTest, HistoryMenuListsPlaysNewestFirst)
{
    Tfrmzeltoplayer* w = StartWindow();
    EXPECT_EQ(MenuCaptions(w->PopupHistory), QStringList({"-", kClear}));

    w->PlayFile(Url("hd"), QStringLiteral("Първа"));
    w->PlayFile(Url("vga"), QStringLiteral("Втора"));
    w->PlayFile(UrlWithCredentials("pal", "viewer", "s3cret"), QStringLiteral("Трета"));
    EXPECT_EQ(MenuCaptions(w->PopupHistory), QStringList({"Трета", "Втора", "Първа", "-", kClear}));
    // Hints never show a password; the item keeps the full address for playing.
    QAction* third = ItemCaptioned(w->PopupHistory, "Трета");
    EXPECT_EQ(third->toolTip(), UrlWithCredentials("pal", "viewer", "***"));
    EXPECT_EQ(third->data().toString(), UrlWithCredentials("pal", "viewer", "s3cret"));

    // An entry whose tab is open: its tab comes to the front, the order stays.
    w->cxPageVideo->setCurrentIndex(2);
    ItemCaptioned(w->PopupHistory, "Първа")->trigger();
    EXPECT_EQ(w->cxPageVideo->count(), 3);
    EXPECT_EQ(w->cxPageVideo->currentIndex(), 0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Първа"));
    QCoreApplication::processEvents();
    EXPECT_EQ(MenuCaptions(w->PopupHistory), QStringList({"Трета", "Втора", "Първа", "-", kClear}));

    // A replay of a closed camera opens it again and moves it to the top.
    w->C1Click();
    ItemCaptioned(w->PopupHistory, "Първа")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->cxPageVideo->count(), 3);
    EXPECT_EQ(MenuCaptions(w->PopupHistory), QStringList({"Първа", "Трета", "Втора", "-", kClear}));

    ItemCaptioned(w->PopupHistory, kClear)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(MenuCaptions(w->PopupHistory), QStringList({"-", kClear}));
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
    const int nAtStart = responder.count();
    w->PlayFile(Url("hd"), QStringLiteral("A"));
    w->PlayFile(Url("vga"), QStringLiteral("B"));
    EXPECT_EQ(w->cxPageVideo->count(), 2);
    ASSERT_EQ(responder.count(), nAtStart + 1);
    EXPECT_EQ(responder.classes().last(), QStringLiteral("QMessageBox"));
    EXPECT_TRUE(responder.texts().last().contains(QStringLiteral("history.ini")));
    EXPECT_EQ(MenuCaptions(w->PopupHistory), QStringList({"-", kClear}));
    ASSERT_TRUE(WaitPlaying());
}

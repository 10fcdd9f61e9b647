// Addresses that arrive from outside (command line, second start, drop): what their tabs are
// called, how many open at once, and that a batch stops while the machine still has room.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "catalogue/cameraquery.h"
#include "mainwindow/frmzeltoplayer.h"
#include "mainwindow/playerroom.h"
#include "settings/playhistory.h"
#include "settings/registrysettings.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/succeeded.h"
#include "tests/support/tempdir.h"
#include "tests/support/testclip.h"
#include "tests/windows/qtprinting.h"

using zelto::test::Component;

namespace {

QStringList TabTexts(const Tfrmzeltoplayer* w)
{
    QStringList yTexts;
    for (int i = 0; i < Tabs(w)->count(); ++i)
        yTexts << Tabs(w)->tabText(i);
    return yTexts;
}

// Title of the newest history entry of each address.
QString HistoryTitleOf(const QString& sUrl)
{
    for (const zelto::HistoryEntry& entry : zelto::PlayHistory().entries())
        if (entry.URL == sUrl)
            return entry.Title;
    return QStringLiteral("<none>");
}

// Presses the button of the question whose role is eRole.
ModalResponder::Handler Answer(QMessageBox::ButtonRole eRole)
{
    return [eRole](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            ModalResponder::Accept(modal);
            return;
        }
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == eRole) {
                button->click();
                return;
            }
        box->close();
    };
}

class AddressTest : public StreamTest {
protected:
    QByteArray LogBytes() const
    {
        QFile file(DataFile(QStringLiteral("zelto.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The camera "Двор" of the catalogue, with a login, playing the HD stream.
    static void AddYardCamera(Tfrmzeltoplayer* w)
    {
        zelto::TCameraQuery* query = Catalogue(w);
        ASSERT_TRUE(query && query->append());
        query->setFieldText(QStringLiteral("NAME"), QStringLiteral("Двор"));
        query->setFieldText(QStringLiteral("PROTOCOL"), QStringLiteral("rtsp"));
        query->setFieldText(QStringLiteral("URL"), Url("hd").mid(7)); // after "rtsp://"
        query->setFieldText(QStringLiteral("username"), QStringLiteral("admin"));
        query->setFieldText(QStringLiteral("password"), QStringLiteral("s3cret"));
        ASSERT_TRUE(Succeeded(query->post()));
    }
    // Distinct addresses of the same stream: each opens a tab of its own.
    static QStringList Streams(int nCount)
    {
        QStringList yUrls;
        for (int i = 0; i < nCount; ++i)
            yUrls << Url("vga") + QStringLiteral("?tab=%1").arg(i);
        return yUrls;
    }
};

} // namespace

TEST_F(AddressTest, TabsOpenedByAddressAreNamedAfterTheCameraTheFileOrTheMaskedAddress)
{
    TempDir clips("zelto-named");
    const std::string sClip = MakeTestClip(clips.path());
    ASSERT_FALSE(sClip.empty());
    const QString sOld = Url("pal");
    ASSERT_TRUE(Succeeded(zelto::PlayHistory().AddToHistory(QString(), sOld, 20))); // as an earlier version stored it

    Tfrmzeltoplayer* w = StartWindow();
    AddYardCamera(w);

    // The camera's address as a desktop link has it: without the user information.
    const QString sCamera = Url("hd");
    const QString sOther = UrlWithCredentials("vga", "viewer", "pw");
    const QString sFile = QString::fromStdString(sClip);
    w->PlayAddresses({sCamera, sOther, sFile});

    const QString sFileName = QFileInfo(sFile).fileName();
    const QString sMasked = UrlWithCredentials("vga", "viewer", "***");
    EXPECT_EQ(TabTexts(w), QStringList({QStringLiteral("Двор"), sMasked, sFileName}));
    EXPECT_EQ(w->windowTitle(), sFileName);
    EXPECT_EQ(HistoryTitleOf(sCamera), QStringLiteral("Двор"));
    EXPECT_EQ(HistoryTitleOf(sOther), sMasked);
    EXPECT_EQ(HistoryTitleOf(sFile), sFileName);

    // An entry stored earlier without a title plays as it always did.
    QAction* old = nullptr;
    for (QAction* item : Component<QMenu>(w, "PopupHistory")->actions())
        if (item->data().toString() == sOld)
            old = item;
    ASSERT_NE(old, nullptr);
    old->trigger();
    ASSERT_EQ(Tabs(w)->count(), 4);
    EXPECT_EQ(Tabs(w)->tabText(3), QString());
    EXPECT_EQ(w->windowTitle(), sOld);
    EXPECT_TRUE(WaitPlaying());
}

// Started with addresses, the window plays them before it opens the catalogue; then the tabs, the caption
// and the history take the cameras' names all the same.
TEST_F(AddressTest, AddressesOfTheStartPlayFirstAndTakeTheirCamerasNamesOnceTheCatalogueIsOpen)
{
    AddYardCamera(StartWindow());
    CloseWindow();

    const QString sOther = UrlWithCredentials("vga", "viewer", "pw");
    const QString sMasked = UrlWithCredentials("vga", "viewer", "***");
    Tfrmzeltoplayer* w = StartWindow({sOther, Url("hd")});
    EXPECT_TRUE(w->DatabaseOpen());
    EXPECT_EQ(TabTexts(w), QStringList({sMasked, QStringLiteral("Двор")}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Двор"));
    EXPECT_EQ(HistoryTitleOf(Url("hd")), QStringLiteral("Двор"));
    EXPECT_EQ(HistoryTitleOf(sOther), sMasked);
    // The history menu, filled after the plays, holds both.
    QStringList yMenu;
    for (QAction* item : Component<QMenu>(w, "PopupHistory")->actions())
        yMenu << item->data().toString();
    EXPECT_TRUE(yMenu.contains(Url("hd")) && yMenu.contains(sOther)) << yMenu.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(WaitPlaying());
}

TEST_F(AddressTest, TheOpenItemsAndTheirKeysPlayWhatTheUserChoseOrTyped)
{
    TempDir clips("zelto-opened");
    const QString sClip = QString::fromStdString(MakeTestClip(clips.path(), 30.0));
    ASSERT_FALSE(sClip.isEmpty());
    Tfrmzeltoplayer* w = StartWindow();
    const auto menuItem = [w](const char* sName) { return [w, sName] { Component<QAction>(w, sName)->trigger(); }; };
    const auto key = [w](Qt::Key eKey) { return [w, eKey] { QTest::keyClick(Tabs(w), eKey, Qt::ControlModifier); }; };
    struct Opened {
        const char* sWhat;
        std::function<void()> fnOpen;
        QString sAnswer;  // typed into the address box, or chosen in the file dialog
        QString sTab;     // the new tab's name; none when nothing opens
        const char* sBox; // the class of the window that asked
    };
    const Opened cases[] = {
        {"the address item", menuItem("AOpenAddress"), Url("vga"), Url("vga"), "QInputDialog"},
        {"Ctrl+L", key(Qt::Key_L), QStringLiteral(" ") + Url("hd") + QStringLiteral(" "), Url("hd"), "QInputDialog"},
        {"Ctrl+O", key(Qt::Key_O), sClip, QFileInfo(sClip).fileName(), "QFileDialog"},
        {"a name of no file", key(Qt::Key_L), QStringLiteral("no-such-clip.mp4"), QString(), "QInputDialog"},
    };
    for (const Opened& c : cases) {
        SCOPED_TRACE(c.sWhat);
        const int nTabs = Tabs(w)->count();
        ModalResponder responder([&c](QWidget* modal) {
            if (auto* box = qobject_cast<QInputDialog*>(modal))
                box->setTextValue(c.sAnswer);
            if (auto* files = qobject_cast<QFileDialog*>(modal))
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(c.sAnswer);
            ModalResponder::Accept(modal);
        });
        c.fnOpen();
        ASSERT_GE(responder.count(), 1);
        EXPECT_EQ(responder.classes().first(), QLatin1String(c.sBox));
        if (c.sTab.isEmpty()) {
            EXPECT_EQ(responder.classes().value(1), QStringLiteral("QMessageBox"));
            EXPECT_EQ(Tabs(w)->count(), nTabs);
            continue;
        }
        ASSERT_EQ(Tabs(w)->count(), nTabs + 1);
        EXPECT_EQ(Tabs(w)->tabText(Tabs(w)->currentIndex()), c.sTab);
        ASSERT_TRUE(WaitPlaying());
    }
    EXPECT_EQ(HistoryTitleOf(sClip), QFileInfo(sClip).fileName());
}

TEST_F(AddressTest, MoreNewTabsThanTheBoundOpenOnlyWhenTheUserAgrees)
{
    ASSERT_TRUE(Succeeded(zelto::RegistrySettings().WriteRegMaxTabsAtOnce(2)));
    Tfrmzeltoplayer* w = StartWindow();
    const QStringList yUrls = Streams(4);
    {
        ModalResponder responder(Answer(QMessageBox::RejectRole));
        w->PlayAddresses(yUrls);
        ASSERT_EQ(responder.count(), 1);
        EXPECT_TRUE(responder.texts().first().contains(QStringLiteral("4 адреса")))
            << responder.texts().first().toStdString();
        EXPECT_EQ(Tabs(w)->count(), 2);
        EXPECT_EQ(Tabs(w)->currentIndex(), 1);
        // The ones left out are not lost: the log names them.
        EXPECT_TRUE(LogBytes().contains(yUrls.at(3).toUtf8())) << LogBytes().constData();

        // Open tabs do not count: two open ones and two new ones are within the bound.
        w->PlayAddresses({yUrls.at(0), yUrls.at(2), yUrls.at(1), yUrls.at(3)});
        EXPECT_EQ(responder.count(), 1);
        EXPECT_EQ(Tabs(w)->count(), 4);
    }
    Component<QAction>(w, "Close1")->trigger();

    ModalResponder responder(Answer(QMessageBox::AcceptRole));
    w->PlayAddresses(Streams(3));
    EXPECT_EQ(responder.count(), 1);
    EXPECT_EQ(Tabs(w)->count(), 3);
    EXPECT_TRUE(WaitPlaying());
}

TEST_F(AddressTest, SingleTabModeNeverAsks)
{
    ASSERT_TRUE(Succeeded(zelto::RegistrySettings().WriteRegMaxTabsAtOnce(1)));
    ASSERT_TRUE(Succeeded(zelto::RegistrySettings().WriteRegSingleTab(true)));
    Tfrmzeltoplayer* w = StartWindow();
    ModalResponder responder(Answer(QMessageBox::RejectRole));
    const QStringList yUrls = Streams(3);
    w->PlayAddresses(yUrls);
    EXPECT_EQ(responder.count(), 0);
    EXPECT_EQ(Tabs(w)->count(), 1);
    EXPECT_EQ(HistoryTitleOf(yUrls.at(2)), yUrls.at(2));
}

// The running test process with a limit on threads it is already close to: as root the limit only
// shows in /proc, so nothing but the check notices it.
TEST_F(AddressTest, NoTabOpensOnceTheMachineRunsShort)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may stay above its own process limit";
    Tfrmzeltoplayer* w = StartWindow();
    ASSERT_TRUE(TPlayerRoom().Shortage().isEmpty()) << TPlayerRoom().Shortage().toStdString();
    w->PlayAddresses({Url("hd")});
    ASSERT_EQ(Tabs(w)->count(), 1);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NPROC, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = 2; // below the threads the process already runs
    ASSERT_EQ(::setrlimit(RLIMIT_NPROC, &tight), 0);
    ModalResponder responder(Answer(QMessageBox::AcceptRole));
    w->PlayAddresses({Url("hd"), Url("vga"), Url("pal")});
    ::setrlimit(RLIMIT_NPROC, &saved);

    EXPECT_EQ(Tabs(w)->count(), 1) << "the open tab is still switched to; no new one opens";
    ASSERT_EQ(responder.count(), 1);
    EXPECT_TRUE(responder.texts().first().contains(QStringLiteral("2 адреса")))
        << responder.texts().first().toStdString();
    EXPECT_TRUE(responder.texts().first().contains(QStringLiteral("нишки")));
    EXPECT_TRUE(LogBytes().contains(Url("pal").toUtf8()));
}

// What the check reads, laid out as /proc lays it out.
struct ProcCase {
    const char* sWhat;
    const char* sMemAvailable; // kB
    const char* sThreads;
    const char* sMaxProcesses;
    int nMaps;
    const char* sShortOf; // part of the answer; "" when there is room
};

TEST(PlayerRoom, SaysWhatRunsShort)
{
    const ProcCase cases[] = {
        {"plenty", "8000000", "40", "96344", 100, ""},
        {"little memory", "300000", "40", "96344", 100, "памет (292 MB)"},
        {"threads near half the limit", "8000000", "48000", "96344", 100, "48000 нишки при граница 32768"},
        {"a low process limit", "8000000", "40", "100", 100, "граница 100"},
        {"no process limit", "8000000", "40", "unlimited", 100, ""},
        {"maps near the limit", "8000000", "40", "96344", 57000, "57000 области"},
    };
    for (const ProcCase& c : cases) {
        SCOPED_TRACE(c.sWhat);
        TempDir proc("zelto-proc");
        for (const char* sFolder : {"self", "sys/kernel", "sys/vm"})
            std::filesystem::create_directories(proc.file(sFolder));
        std::ofstream(proc.file("meminfo"))
            << "MemTotal:       16000000 kB\nMemAvailable:   " << c.sMemAvailable << " kB\n";
        std::ofstream(proc.file("self/status")) << "Name:\tzelto\nThreads:\t" << c.sThreads << "\n";
        std::ofstream(proc.file("self/limits"))
            << "Max processes             " << c.sMaxProcesses << "  " << c.sMaxProcesses << "  processes\n";
        std::ofstream(proc.file("sys/kernel/threads-max")) << "192688\n";
        std::ofstream(proc.file("sys/kernel/pid_max")) << "32768\n";
        std::ofstream(proc.file("sys/vm/max_map_count")) << "65530\n";
        std::ofstream maps(proc.file("self/maps"));
        for (int i = 0; i < c.nMaps; ++i)
            maps << "7f0000000000-7f0000001000 r--p 00000000 00:00 0\n";
        maps.close();
        const QString sShortage = TPlayerRoom(QString::fromStdString(proc.path())).Shortage();
        if (*c.sShortOf == '\0')
            EXPECT_TRUE(sShortage.isEmpty()) << sShortage.toStdString();
        else
            EXPECT_TRUE(sShortage.contains(QString::fromUtf8(c.sShortOf))) << sShortage.toStdString();
    }
    // Nothing readable holds nothing against a player.
    EXPECT_TRUE(TPlayerRoom(QStringLiteral("/nonexistent")).Shortage().isEmpty());
}

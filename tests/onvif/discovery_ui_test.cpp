// The window that finds cameras on the network, on the real main window, against fake cameras inside a
// private network namespace with an X server of its own (in_netns.sh --display).
#include "catalogue/cameraquery.h"
#include "catalogue/ui/cameralistmodel.h"
#include "catalogue/ui/frmonvifdiscovery.h"
#include "catalogue/ui/frmwall.h"
#include "catalogue/ui/wallkeeper.h"
#include "live/tabdata.h"
#include "mainwindow/frmzeltoplayer.h"
#include "onvif/onvifxml.h"
#include "player/mpvbaseplayer.h"
#include "tests/catalogue/catalogue_ui_fixture.h"
#include "tests/onvif/fakecameras.h"
#include "tests/support/component.h"
#include "tests/support/rtsptestserver.h"
#include "widgets/tabsheet.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/resource.h>

using zelto::test::Component;

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

class DiscoveryWindowTest : public CatalogueUiTest {
protected:
    // Opens the window from the camera list's context menu and runs fnUse on it while it is shown.
    void UseWindow(const std::function<void(TFrmOnvifDiscovery*)>& fnUse)
    {
        bool bUsed = false;
        ModalResponder responder([&](QWidget* modal) {
            auto* window = qobject_cast<TFrmOnvifDiscovery*>(modal);
            if (!window || bUsed)
                return;
            bUsed = true;
            fnUse(window);
            window->reject();
        });
        Component<QAction>(m_cWindow.get(), "P2")->trigger();
        EXPECT_TRUE(bUsed);
    }

    static QTreeWidget* Devices(TFrmOnvifDiscovery* w) { return Component<QTreeWidget>(w, "DeviceList"); }
    // The row of the device the fake cameras call "Camera n".
    static QTreeWidgetItem* Row(TFrmOnvifDiscovery* w, int n)
    {
        const auto found =
            Devices(w)->findItems(QStringLiteral("Camera %1").arg(n), Qt::MatchExactly, TFrmOnvifDiscovery::NameColumn);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QString State(TFrmOnvifDiscovery* w, int n)
    {
        QTreeWidgetItem* row = Row(w, n);
        return row ? row->text(TFrmOnvifDiscovery::StateColumn) : QString();
    }
    static void LogIn(TFrmOnvifDiscovery* w, const QString& sPassword, const QList<int>& yOnly = {})
    {
        Devices(w)->clearSelection();
        for (int n : yOnly)
            Row(w, n)->setSelected(true);
        Component<QLineEdit>(w, "EUser")->setText(FakeCameras::kUser);
        Component<QLineEdit>(w, "EPassword")->setText(sPassword);
        Component<QPushButton>(w, "BLogin")->click();
    }
    static bool WaitState(TFrmOnvifDiscovery* w, int n, const QString& sEnd)
    {
        return WaitUntil([&] { return State(w, n).endsWith(sEnd); });
    }

    // A row for a camera that was added from device sAddress before.
    void AddImportedBefore(const QString& sName, const QString& sAddress, const QString& sUrl)
    {
        zelto::TCameraQuery& query = Query();
        ASSERT_TRUE(query.append());
        query.setField(zelto::TCameraField::Name, sName);
        query.setField(zelto::TCameraField::Url, sUrl);
        query.setField(zelto::TCameraField::Onvif, sAddress);
        ASSERT_TRUE(query.post().ok());
    }
};

TEST_F(DiscoveryWindowTest, FoundCamerasLogInEachByItsOwnWayAndTheChosenOnesAreAddedAndPlay)
{
    RtspTestServer rtsp;
    ASSERT_TRUE(rtsp.ok());
    // Camera 2's clock is an hour ahead, camera 3 knows only HTTP Digest; camera 2 was added before.
    FakeCameras cameras(
        {QStringLiteral("--cameras=3"), QStringLiteral("--skew=2:3600"), QStringLiteral("--digest-only=3")},
        rtsp.port());
    ASSERT_TRUE(cameras.ok());
    StartWith({});
    AddImportedBefore(QStringLiteral("Camera 1"), cameras.address(2).toString(), Q(rtsp.url("pal")));

    const QString ready = TFrmOnvifDiscovery::tr("Готова за добавяне");
    UseWindow([&](TFrmOnvifDiscovery* w) {
        ASSERT_TRUE(WaitUntil([&] { return Devices(w)->topLevelItemCount() == 3; }));
        for (int n : {1, 2, 3}) {
            ASSERT_TRUE(Row(w, n)) << n;
            EXPECT_EQ(Row(w, n)->text(TFrmOnvifDiscovery::AddressColumn),
                QStringLiteral("127.0.0.1:%1").arg(cameras.address(n).port()));
        }
        // The camera already in the catalogue is marked and not chosen for adding.
        EXPECT_TRUE(State(w, 2).startsWith(TFrmOnvifDiscovery::tr("Вече е в каталога")));
        EXPECT_EQ(Row(w, 2)->checkState(TFrmOnvifDiscovery::AddressColumn), Qt::Unchecked);
        EXPECT_EQ(Row(w, 1)->checkState(TFrmOnvifDiscovery::AddressColumn), Qt::Checked);

        // A wrong password is refused by each, however it logs in; then one gets the right one alone.
        LogIn(w, QStringLiteral("wrong-one"));
        for (int n : {1, 2, 3})
            ASSERT_TRUE(WaitState(w, n, zelto::onvif::MsgAccessDenied())) << n << State(w, n).toStdString();
        LogIn(w, FakeCameras::kPassword, {1});
        ASSERT_TRUE(WaitState(w, 1, ready));
        EXPECT_TRUE(State(w, 3).endsWith(zelto::onvif::MsgAccessDenied()));
        // Without a selection the rest get it: the skewed clock and the Digest-only camera both let it in.
        LogIn(w, FakeCameras::kPassword);
        for (int n : {2, 3})
            ASSERT_TRUE(WaitState(w, n, ready)) << n << State(w, n).toStdString();
        for (int n : {1, 2, 3})
            EXPECT_EQ(Row(w, n)->text(TFrmOnvifDiscovery::ModelColumn), QStringLiteral("FC-%1").arg(n * 100));
        if (const QByteArray shot = qgetenv("ZELTO_ONVIF_SHOT"); !shot.isEmpty())
            w->grab().save(QString::fromLocal8Bit(shot));

        Component<QPushButton>(w, "BImport")->click();
        for (int n : {1, 3})
            ASSERT_TRUE(WaitUntil([&] { return State(w, n).startsWith(TFrmOnvifDiscovery::tr("Добавена")); })) << n;
        EXPECT_TRUE(State(w, 3).contains(QStringLiteral("„Camera 3“"))) << State(w, 3).toStdString();
    });

    // The name a row had already gets a number; the main stream, its size, the sub stream and the
    // device address are kept; the password is stored protected.
    ASSERT_TRUE(Query().locate(QStringLiteral("Camera 1 (2)")));
    const zelto::CameraRecord row = Query().currentRecord();
    EXPECT_EQ(row.PROTOCOL, QStringLiteral("rtsp"));
    EXPECT_EQ(row.URL, Q(rtsp.url("hd")));
    EXPECT_EQ(QSize(row.width, row.height), QSize(1280, 720));
    EXPECT_EQ(row.username, QStringLiteral("admin"));
    EXPECT_EQ(row.password, QStringLiteral("pass"));
    EXPECT_EQ(row.SUBSTREAM, Q(rtsp.url("vga")));
    EXPECT_EQ(row.ONVIF, cameras.address(1).toString());
    EXPECT_NE(StoredPassword(QStringLiteral("Camera 1 (2)")), QStringLiteral("pass"));
    EXPECT_FALSE(StoredSubStreams().join(' ').contains(QStringLiteral(":pass@")));
    EXPECT_EQ(StoredNames(), QStringList({"Camera 1", "Camera 1 (2)", "Camera 3"}));

    // The added row plays its main stream from the list, and its sub stream address plays as well.
    const QStringList names = ListNames();
    ClickCell(List(), ListModel()->index(int(names.indexOf(QStringLiteral("Camera 1 (2)"))), 0));
    Component<QAction>(m_cWindow.get(), "P1")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return ::Tabs(m_cWindow.get())->count() == 1; }));
    m_cWindow->PlayFile(row.SUBSTREAM, QStringLiteral("sub"));
    ASSERT_TRUE(WaitUntil([&] { return ::Tabs(m_cWindow.get())->count() == 2; })) << Tabs().join(' ').toStdString();
    EXPECT_TRUE(WaitUntil([&] {
        for (int i = 0; i < 2; ++i) {
            TTabSheet* sheet = TabAt(m_cWindow.get(), i);
            if (!sheet || !sheet->Data || !sheet->Data->Player || sheet->Data->Player->GetState() != mpsPlay)
                return false;
        }
        return true;
    }));
}

TEST_F(DiscoveryWindowTest, ADeviceThatStopsAnsweringMidImportIsNamedAndTheOthersAreAdded)
{
    RtspTestServer rtsp;
    ASSERT_TRUE(rtsp.ok());
    FakeCameras cameras({QStringLiteral("--cameras=2"), QStringLiteral("--silent-from=1:GetProfiles")}, rtsp.port());
    ASSERT_TRUE(cameras.ok());
    StartWith({});
    UseWindow([&](TFrmOnvifDiscovery* w) {
        // Typed before the answers come: each device logs in as soon as it is found.
        Component<QLineEdit>(w, "EUser")->setText(FakeCameras::kUser);
        Component<QLineEdit>(w, "EPassword")->setText(FakeCameras::kPassword);
        // Those found before the typing log in on the button.
        Component<QPushButton>(w, "BLogin")->click();
        for (int n : {1, 2})
            ASSERT_TRUE(WaitState(w, n, TFrmOnvifDiscovery::tr("Готова за добавяне"))) << n;
        Component<QPushButton>(w, "BImport")->click();
        ASSERT_TRUE(WaitUntil([&] { return State(w, 2).startsWith(TFrmOnvifDiscovery::tr("Добавена")); }));
        ASSERT_TRUE(WaitState(w, 1, zelto::onvif::MsgNoAnswer())) << State(w, 1).toStdString();
    });
    EXPECT_EQ(StoredNames(), QStringList({"Camera 2"}));
}

TEST_F(DiscoveryWindowTest, AThousandDevicesAreListedUpToTheBoundAndAllLogInUnderTheUsualFileLimit)
{
    // The usual limit of open files on a desktop: the program must not need one per device.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    limit.rlim_cur = std::min<rlim_t>(1024, limit.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    {
        FakeCameras cameras({QStringLiteral("--cameras=1"), QStringLiteral("--crowd=999")});
        ASSERT_TRUE(cameras.ok());
        StartWith({});
        UseWindow([&](TFrmOnvifDiscovery* w) {
            auto* status = Component<QLabel>(w, "LStatus");
            ASSERT_TRUE(WaitUntil([&] { return Component<QPushButton>(w, "BSearchAgain")->isEnabled(); }));
            EXPECT_EQ(Devices(w)->topLevelItemCount(), zelto::TOnvifDiscovery::kMaxDevices);
            EXPECT_TRUE(status->text().contains(TFrmOnvifDiscovery::tr("не са показани")))
                << status->text().toStdString();
            LogIn(w, FakeCameras::kPassword);
            const QString ready = TFrmOnvifDiscovery::tr("Готова за добавяне");
            const auto fnAllReady = [&] {
                for (int i = 0; i < Devices(w)->topLevelItemCount(); ++i) {
                    if (!Devices(w)->topLevelItem(i)->text(TFrmOnvifDiscovery::StateColumn).endsWith(ready))
                        return false;
                }
                return true;
            };
            EXPECT_TRUE(WaitUntil(fnAllReady, 180000));
        });
    }
    setrlimit(RLIMIT_NOFILE, &saved);
}

TEST_F(DiscoveryWindowTest, AddressesADeviceNamesOutsideItselfAreSaidAndNotUsed)
{
    RtspTestServer rtsp;
    ASSERT_TRUE(rtsp.ok());
    // Camera 1 lists an address off the network beside its own; camera 2 gives only one off the
    // network; camera 3's stream addresses are files of this machine.
    FakeCameras cameras(
        {QStringLiteral("--cameras=3"), QStringLiteral("--xaddrs=1:http://93.184.216.34/onvif/device_service {self}"),
            QStringLiteral("--xaddrs=2:http://93.184.216.34/onvif/device_service"),
            QStringLiteral("--stream-uri=3:file:///etc/shadow")},
        rtsp.port());
    ASSERT_TRUE(cameras.ok());
    StartWith({});
    const QString leftOut = TFrmOnvifDiscovery::tr("пропуснати адреси извън камерата: %1");
    UseWindow([&](TFrmOnvifDiscovery* w) {
        ASSERT_TRUE(WaitUntil([&] { return Devices(w)->topLevelItemCount() == 3; }));
        EXPECT_TRUE(State(w, 1).endsWith(leftOut.arg(1) + QLatin1Char(')'))) << State(w, 1).toStdString();
        EXPECT_TRUE(Row(w, 1)->toolTip(TFrmOnvifDiscovery::StateColumn).contains(QStringLiteral("93.184.216.34")));
        EXPECT_TRUE(State(w, 2).startsWith(TFrmOnvifDiscovery::tr("Камерата не даде адрес на самата себе си")))
            << State(w, 2).toStdString();
        EXPECT_EQ(Row(w, 2)->checkState(TFrmOnvifDiscovery::AddressColumn), Qt::Unchecked);
        LogIn(w, FakeCameras::kPassword);
        const QString ready = TFrmOnvifDiscovery::tr("Готова за добавяне");
        ASSERT_TRUE(WaitState(w, 1, ready + QStringLiteral(" (") + leftOut.arg(1) + QLatin1Char(')')))
            << State(w, 1).toStdString();
        ASSERT_TRUE(WaitState(w, 3, ready)) << State(w, 3).toStdString();
        Component<QPushButton>(w, "BImport")->click();
        ASSERT_TRUE(WaitUntil([&] { return State(w, 1).startsWith(TFrmOnvifDiscovery::tr("Добавена")); }));
        ASSERT_TRUE(WaitUntil([&] { return State(w, 3).contains(QStringLiteral("/etc/shadow")); }))
            << State(w, 3).toStdString();
    });
    // Only the camera with its streams on itself is in the catalogue; no file became a camera.
    EXPECT_EQ(StoredNames(), QStringList({"Camera 1"}));
}

TEST_F(DiscoveryWindowTest, ADeviceReachedAtItsSecondAddressIsAddedWithItAndKnownAtTheNextSearch)
{
    RtspTestServer rtsp;
    ASSERT_TRUE(rtsp.ok());
    FakeCameras cameras({QStringLiteral("--cameras=1"), QStringLiteral("--xaddrs=1:{closed} {self}")}, rtsp.port());
    ASSERT_TRUE(cameras.ok());
    StartWith({});
    UseWindow([&](TFrmOnvifDiscovery* w) {
        ASSERT_TRUE(WaitUntil([&] { return Devices(w)->topLevelItemCount() == 1; }));
        LogIn(w, FakeCameras::kPassword);
        ASSERT_TRUE(WaitState(w, 1, TFrmOnvifDiscovery::tr("Готова за добавяне"))) << State(w, 1).toStdString();
        Component<QPushButton>(w, "BImport")->click();
        ASSERT_TRUE(WaitUntil([&] { return State(w, 1).startsWith(TFrmOnvifDiscovery::tr("Добавена")); }));
        auto* again = Component<QPushButton>(w, "BSearchAgain");
        ASSERT_TRUE(WaitUntil([&] { return again->isEnabled(); }));
        again->click();
        ASSERT_TRUE(WaitUntil([&] { return Devices(w)->topLevelItemCount() == 1; }));
        EXPECT_TRUE(State(w, 1).startsWith(TFrmOnvifDiscovery::tr("Вече е в каталога"))) << State(w, 1).toStdString();
    });
    ASSERT_TRUE(Query().locate(QStringLiteral("Camera 1")));
    EXPECT_EQ(Query().currentRecord().ONVIF, cameras.address(1).toString());
}

TEST_F(DiscoveryWindowTest, NothingFoundTellsToAddTheCameraByHandAndSearchesAgain)
{
    StartWith({});
    UseWindow([&](TFrmOnvifDiscovery* w) {
        auto* status = Component<QLabel>(w, "LStatus");
        auto* again = Component<QPushButton>(w, "BSearchAgain");
        ASSERT_TRUE(WaitUntil([&] { return again->isEnabled(); }));
        EXPECT_TRUE(status->text().contains(QStringLiteral("ръчно"))) << status->text().toStdString();
        // A camera switched on since is found by searching again.
        FakeCameras cameras({QStringLiteral("--cameras=1")});
        ASSERT_TRUE(cameras.ok());
        again->click();
        EXPECT_FALSE(again->isEnabled());
        ASSERT_TRUE(WaitUntil([&] { return Devices(w)->topLevelItemCount() == 1; }));
        ASSERT_TRUE(WaitUntil([&] { return again->isEnabled(); }));
        EXPECT_FALSE(status->text().contains(QStringLiteral("ръчно")));
    });
}

// A camera the search added plays its sub stream on a wall: the camera's login goes with it, unasked.
TEST_F(DiscoveryWindowTest, AnAddedCameraPlaysItsSubStreamOnAWallWithItsLogin)
{
    RtspTestServer rtsp(FakeCameras::kUser, FakeCameras::kPassword);
    ASSERT_TRUE(rtsp.ok());
    FakeCameras cameras({QStringLiteral("--cameras=1"), QStringLiteral("--sub=/secure")}, rtsp.port());
    ASSERT_TRUE(cameras.ok());
    StartWith({});
    UseWindow([&](TFrmOnvifDiscovery* w) {
        ASSERT_TRUE(WaitUntil([&] { return Devices(w)->topLevelItemCount() == 1; }));
        LogIn(w, FakeCameras::kPassword);
        ASSERT_TRUE(WaitState(w, 1, TFrmOnvifDiscovery::tr("Готова за добавяне"))) << State(w, 1).toStdString();
        Component<QPushButton>(w, "BImport")->click();
        ASSERT_TRUE(WaitUntil([&] { return State(w, 1).startsWith(TFrmOnvifDiscovery::tr("Добавена")); }));
    });
    ASSERT_EQ(StoredNames(), QStringList({"Camera 1"}));
    EXPECT_EQ(StoredSubStreams(), QStringList({Q(rtsp.url("secure"))}));

    ModalResponder responder(ModalResponder::Accept);
    QTest::mouseClick(Component<QToolButton>(m_cWindow.get(), "SBWall"), Qt::LeftButton);
    ASSERT_EQ(m_cWindow->Walls()->Walls().size(), 1);
    TfrmWall* wall = m_cWindow->Walls()->Walls().last();
    wall->resize(1000, 600);
    wall->PlaceCameras({Query().bookmarkAt(0)});
    EXPECT_TRUE(WaitUntil(
        [&] { return wall->Pane(0)->ShownStream() == zelto::EWallStream::Sub && wall->Pane(0)->IsPlaying(); }, 40000))
        << wall->Pane(0)->Text().toStdString();
    EXPECT_EQ(responder.classes(), QStringList());
}

} // namespace

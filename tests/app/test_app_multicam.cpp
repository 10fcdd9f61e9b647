// The four-pane window, filled from the catalogue editor's "Камера 1" ... "Камера 4", against the RTSP peer.
#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <map>

#include "catalogue/cameraquery.h"
#include "catalogue/ui/frmcamerasettings.h"
#include "catalogue/ui/frmmulticam.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/succeeded.h"
#include "tests/support/testclip.h"
#include "widgets/videopanel.h"

using zelto::test::Component;

namespace {

// One row for the catalogue, each member written as text to its field by Start. The address is
// either an RTSP one on the peer or, with the protocol "local file", the path of a clip.
struct Camera {
    QString sName;
    QString sProtocol;
    QString sUrl;
};

// The peer's log lines that start with sStart.
int PeerLines(const RtspTestServer& server, const std::string& sStart)
{
    int nCount = 0;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test: a
    // line holding sStart further on is not counted.
    for (const std::string& sLine : server.requests())
        nCount += sLine.rfind(sStart, 0) == 0 ? 1 : 0;
    return nCount;
}

} // namespace

// Start comes first in a test, since Assign and Pane work on the windows it makes. The peer and
// its log belong to the whole suite, not to one test, so the tests compare its counts with a count
// taken earlier instead of expecting absolute numbers.
class MulticamTest : public StreamTest {
protected:
    // The main window with the four-pane window and the catalogue editor, made as the program makes them.
    void Start(const std::vector<Camera>& yCameras)
    {
        Tfrmzeltoplayer* w = StartWindow();
        ASSERT_TRUE(w->DatabaseOpen());
        m_cMulticam = new TfrmMulticam(w);
        m_cEditor = new TFrmCameraSettings(w);
        zelto::TCameraQuery& query = *Catalogue(w);
        for (const Camera& camera : yCameras) {
            // append opens a new row, the fields go into it, and only post writes it to the
            // catalogue, so the order is fixed for each camera.
            ASSERT_TRUE(query.append());
            query.setField(zelto::TCameraField::Name, camera.sName);
            query.setField(zelto::TCameraField::Protocol, camera.sProtocol);
            query.setField(zelto::TCameraField::Url, camera.sUrl);
            ASSERT_TRUE(Succeeded(query.post()));
        }
    }
    // Makes sName the current row and runs the editor's item for pane nPane.
    void Assign(const char* sName, int nPane)
    {
        // The editor's item acts on the catalogue's current row, so the row has to be found before
        // the trigger. Assign("A", 2) moves to "A" and triggers "Cam2".
        ASSERT_TRUE(Catalogue(m_cWindow.get())->locate(QString::fromUtf8(sName)));
        Component<QAction>(m_cEditor, QStringLiteral("Cam%1").arg(nPane))->trigger();
    }
    TMPVBasePlayer* Pane(int nPane) const
    {
        // The table holds addresses because a unique_ptr cannot be copied, and it is built anew at
        // each call. nPane runs from 1 to 4 and is not checked; pane 4 reads index 3. The result
        // is null while the pane has no player, and the main window keeps the ownership.
        const std::unique_ptr<TMPVBasePlayer>* panes[] = {
            &m_cWindow->cPlayer1, &m_cWindow->cPlayer2, &m_cWindow->cPlayer3, &m_cWindow->cPlayer4};
        return panes[nPane - 1]->get();
    }
    bool WaitPanePlaying(int nPane)
    {
        // The pane is looked up again at every poll, because its player may not exist yet or may
        // be another one than before.
        return WaitUntil([&] { return Pane(nPane) && Pane(nPane)->GetState() == mpsPlay; });
    }
    static Camera Rtsp(const char* sName, const char* sMount)
    {
        return {QString::fromUtf8(sName), QStringLiteral("rtsp"), Url(sMount)};
    }

    // The space after the mount ends the name, so a longer mount that begins with "hd" does not
    // count.
    static int HdPlays() { return PeerLines(*s_cServer, "PLAY /hd "); }
    static int Closed() { return PeerLines(*s_cServer, "CLOSED "); }

    TfrmMulticam* m_cMulticam = nullptr;
    TFrmCameraSettings* m_cEditor = nullptr;
};

TEST_F(MulticamTest, WindowLayout)
{
    Start({});
    EXPECT_FALSE(m_cMulticam->isVisible());
    EXPECT_EQ(m_cMulticam->windowTitle(), QStringLiteral("ZELTO Player"));
    EXPECT_EQ(m_cMulticam->size(), QSize(1122, 802));
    for (const char* sItem : {"Cam1", "Cam2", "Cam3", "Cam4"})
        EXPECT_TRUE(Component<QAction>(m_cEditor, sItem)->isEnabled()) << sItem;
    m_cMulticam->show();
    // The layout gives the panels their final places only once the window is shown, so the
    // geometry is read after this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_cMulticam));
    const QRect top = Component<QWidget>(m_cMulticam, "Panel1")->geometry();
    const QRect bottom = Component<QWidget>(m_cMulticam, "Panel2")->geometry();
    // QRect's bottom() is the last row inside, top + height - 1, so two panels that touch without
    // overlapping still pass the strict comparison.
    EXPECT_LT(top.bottom(), bottom.top());
    auto at = [&](const char* sPane) {
        // A widget's own position is relative to its parent; mapping to the window makes panes
        // comparable even when their parents differ.
        return Component<TVideoPanel>(m_cMulticam, sPane)->mapTo(m_cMulticam, QPoint(0, 0));
    };
    EXPECT_LT(at("Cam1").x(), at("Cam2").x());
    EXPECT_EQ(at("Cam1").y(), at("Cam2").y());
    EXPECT_LT(at("Cam1").y(), at("Cam3").y());
    EXPECT_LT(at("Cam3").x(), at("Cam4").x());
    EXPECT_EQ(Component<TVideoPanel>(m_cMulticam, "Cam2")->width(), 551);
    EXPECT_EQ(Component<QWidget>(m_cMulticam, "Panel2")->height(), 385);
}

TEST_F(MulticamTest, PanesPlayTheirOwnStreamsUntilReplacedOrClosed)
{
    Start({Rtsp("A", "hd"), Rtsp("B", "vga"), Rtsp("C", "pal")});
    const int nHdPlays = HdPlays();

    Assign("A", 2);
    EXPECT_TRUE(m_cMulticam->isVisible());
    ASSERT_TRUE(WaitPanePlaying(2));
    EXPECT_EQ(Pane(1), nullptr);
    EXPECT_EQ(Pane(3), nullptr);
    EXPECT_EQ(Pane(4), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return Pane(2)->VideoWidth() == 1280; }));
    EXPECT_EQ(HdPlays(), nHdPlays + 1);
    // Pane players tell the main window nothing: no tab, no caption.
    EXPECT_EQ(Tabs(m_cWindow.get())->count(), 0);
    EXPECT_EQ(m_cWindow->cPlayer, nullptr);

    // Another camera into the same pane replaces the stream; the other panes keep theirs.
    Assign("B", 1);
    ASSERT_TRUE(WaitPanePlaying(1));
    // The same pointer afterwards shows that pane 2 kept its player, not merely that something
    // plays there.
    TMPVBasePlayer* second = Pane(2);
    // Taken once "B" plays in pane 1 and before "C" replaces it, so the one further CLOSED line
    // belongs to the replaced stream.
    const int nClosed = Closed();
    Assign("C", 1);
    ASSERT_TRUE(WaitPanePlaying(1));
    EXPECT_TRUE(WaitUntil([&] { return Pane(1)->VideoWidth() == 720; }));
    EXPECT_TRUE(WaitUntil([&] { return Closed() == nClosed + 1; }));
    EXPECT_EQ(Pane(2), second);
    EXPECT_EQ(Pane(2)->GetState(), mpsPlay);

    // Closing the window ends every session and empties every pane.
    Assign("A", 4);
    ASSERT_TRUE(WaitPanePlaying(4));
    // The count of sessions closed so far. Panes 1, 2 and 4 are playing at this point ("C", "A"
    // and "A"), hence the three more expected after the close.
    const int nOpenBefore = Closed();
    m_cMulticam->close();
    EXPECT_FALSE(m_cMulticam->isVisible());
    for (int nPane = 1; nPane <= 4; ++nPane)
        EXPECT_EQ(Pane(nPane), nullptr) << nPane;
    EXPECT_TRUE(WaitUntil([&] { return Closed() == nOpenBefore + 3; }));

    // Shown again by an assignment: only that pane plays.
    Assign("B", 3);
    EXPECT_TRUE(m_cMulticam->isVisible());
    ASSERT_TRUE(WaitPanePlaying(3));
    EXPECT_EQ(Pane(1), nullptr);
    EXPECT_EQ(Pane(2), nullptr);
    EXPECT_EQ(Pane(4), nullptr);

    // The main window frees its pane players when it goes.
    const int nClosedBeforeQuit = Closed();
    CloseWindow();
    // Only pane 3 still has a session, so one more closes.
    EXPECT_TRUE(WaitUntil([&] { return Closed() == nClosedBeforeQuit + 1; }));
}

// Four alike pictures: each pane names its camera, with the state a tab's footer shows.
TEST_F(MulticamTest, PanesNameTheirCameraWithItsState)
{
    const std::string sClip = MakeTestClip(m_cData->path(), 5.0, 320, 240);
    ASSERT_FALSE(sClip.empty());
    Start({Rtsp("Двор", "vga"), Rtsp("B", "pal"),
        {QStringLiteral("Clip"), QStringLiteral("local file"), QString::fromStdString(sClip)}});
    std::map<QString, QStringList> yShown;
    QObject::connect(m_cWindow.get(), &Tfrmzeltoplayer::paneTextShown,
        [&](const QString& sPane, const QString& sText) { yShown[sPane] << sText; });
    auto last = [&](const char* sPane) {
        const QStringList& yTexts = yShown[QLatin1String(sPane)];
        return yTexts.isEmpty() ? QString() : yTexts.last();
    };

    Assign("Двор", 2);
    ASSERT_TRUE(WaitPanePlaying(2));
    EXPECT_TRUE(WaitUntil([&] { return last("Cam2") == QStringLiteral("Двор — На живо"); }));
    EXPECT_EQ(yShown[QStringLiteral("Cam2")].first(), QStringLiteral("Двор"));
    EXPECT_TRUE(yShown[QStringLiteral("Cam2")].contains(QStringLiteral("Двор — Свързване…")));

    // Another camera in the pane brings its own name; the other panes keep theirs.
    Assign("B", 1);
    ASSERT_TRUE(WaitPanePlaying(1));
    Assign("B", 2);
    EXPECT_TRUE(WaitUntil([&] { return last("Cam2") == QStringLiteral("B — На живо"); }));
    // The pane's text follows its player's state through the connection's next look, which may come later.
    EXPECT_TRUE(WaitUntil([&] { return last("Cam1") == QStringLiteral("B — На живо"); })) << last("Cam1").toStdString();

    // A file has no connection state: the name alone.
    Assign("Clip", 3);
    ASSERT_TRUE(WaitPanePlaying(3));
    EXPECT_EQ(yShown[QStringLiteral("Cam3")], QStringList{QStringLiteral("Clip")});
}

// The editor is modal: after an assignment it stays in front, within reach for the next pane.
TEST_F(MulticamTest, TheEditorStaysInFrontOfTheFourPanes)
{
    Start({Rtsp("A", "vga")});
    m_cEditor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_cEditor));
    Assign("A", 4);
    EXPECT_TRUE(m_cMulticam->isVisible());
    // Activation comes from the window system some time after the request, so it is waited for.
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == m_cEditor; }));
    m_cEditor->hide();
}

TEST_F(MulticamTest, ARowFailingTheCheckTouchesNothing)
{
    Start({Rtsp("A", "hd")});
    Assign("A", 1);
    // Leaves the window hidden and the panes empty, so a visible window or a player found below
    // can only come from the refused row.
    m_cMulticam->close();
    const int nPlays = HdPlays();

    // A new row without an address, not yet written (writing it would be refused).
    zelto::TCameraQuery& query = *Catalogue(m_cWindow.get());
    // The new row is the current one already, so the item is triggered directly; Assign would move
    // to another row first.
    ASSERT_TRUE(query.append());
    query.setField(zelto::TCameraField::Name, QStringLiteral("Empty"));
    // An address of blanks alone must be refused just like an empty one.
    query.setField(zelto::TCameraField::Url, QStringLiteral("   "));
    {
        // The responder has to be there before the trigger, because a modal message holds
        // trigger() until it is answered.
        ModalResponder responder(ModalResponder::Accept);
        Component<QAction>(m_cEditor, "Cam2")->trigger();
        EXPECT_EQ(responder.texts(), QStringList{zelto::TCameraQuery::MsgNoUrl()});
    }
    EXPECT_FALSE(m_cMulticam->isVisible());
    for (int nPane = 1; nPane <= 4; ++nPane)
        EXPECT_EQ(Pane(nPane), nullptr) << nPane;
    EXPECT_EQ(HdPlays(), nPlays);
    // Drops the row that was never posted, so it is not left pending when the window closes.
    query.cancel();
}

TEST_F(MulticamTest, ALocalFilePlaysInAPane)
{
    const std::string sClip = MakeTestClip(m_cData->path(), 5.0, 320, 240);
    ASSERT_FALSE(sClip.empty());
    Start({{QStringLiteral("Clip"), QStringLiteral("local file"), QString::fromStdString(sClip)}});
    Assign("Clip", 3);
    ASSERT_TRUE(WaitPanePlaying(3));
    EXPECT_TRUE(WaitUntil([&] { return Pane(3)->VideoWidth() == 320; }));
}

TEST_F(MulticamTest, HardwareDecodingIsAppliedUnlessNo)
{
    Start({Rtsp("A", "vga")});
    struct Case {
        const char* sMode;
        const char* sRead; // "hwdec" of the new pane player
    };
    for (const Case& c : {Case{"no", "no"}, Case{"auto-copy", "auto-copy"}}) {
        // Set before the assignment, since the mode is read back from the player that the
        // assignment leaves in pane 1. The second round assigns to a pane already in use, so the
        // changed mode must reach it as well.
        m_cWindow->HardwareDecoding = QString::fromLatin1(c.sMode);
        Assign("A", 1);
        std::string sHwdec;
        ASSERT_NE(Pane(1), nullptr);
        Pane(1)->GetPropertyString("hwdec", sHwdec, false);
        EXPECT_EQ(sHwdec, c.sRead) << c.sMode;
    }
}

TEST_F(MulticamTest, OnlyTheFourPaneNamesPlay)
{
    Start({});
    m_cMulticam->show();
    // Near misses of a valid name: wrong case, a number past the last pane, no number, and a
    // trailing space. The match must be exact.
    for (const char* sName : {"cam1", "Cam5", "Cam", "Cam1 "}) {
        // Lives for one round only; as a child destroyed before its parent, it takes itself off
        // the four-pane window.
        TVideoPanel other(m_cMulticam);
        other.setObjectName(QString::fromLatin1(sName));
        m_cWindow->PlayCam(Url("vga"), &other, QStringLiteral("A"));
        for (int nPane = 1; nPane <= 4; ++nPane)
            EXPECT_EQ(Pane(nPane), nullptr) << sName;
    }
    // No panel at all is accepted too, and starts nothing.
    m_cWindow->PlayCam(Url("vga"), nullptr, QStringLiteral("A"));
    EXPECT_EQ(Pane(1), nullptr);
}

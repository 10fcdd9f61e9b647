// The login retry: a refused stream asks for credentials and plays with them, or its tab closes.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <sstream>
#include <string>
#include <vector>

#include "live/connectionstate.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "settings/playhistory.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/succeeded.h"
#include "widgets/tabsheet.h"
#include "windows/frmuserpass.h"

using zelto::test::Component;

namespace {

} // namespace

struct LoginCase {
    const char* sName;
    bool bStoredCredentials; // the address already carries a (wrong) password
};

TEST_F(StreamTest, RightCredentialsPlayTheRefusedStream)
{
    const LoginCase cases[] = {{"no credentials", false}, {"wrong stored password", true}};
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.sName);
        Tfrmzeltoplayer* w = StartWindow();
        ModalResponder responder(ModalResponder::AnswerLogin(RtspTestServer::kUser, RtspTestServer::kPassword, true));
        const QString sUrl = c.bStoredCredentials ? UrlWithCredentials("secure", "viewer", "wrong") : Url("secure");
        w->PlayFile(sUrl, QStringLiteral("Вход"));
        ASSERT_TRUE(WaitUntil([&] { return responder.count() > 0; }));
        EXPECT_EQ(responder.classes().first(), QStringLiteral("TFrmUserPass"));
        ASSERT_TRUE(WaitPlaying(30000));
        ASSERT_EQ(Tabs(w)->count(), 1);
        EXPECT_EQ(Tabs(w)->tabText(0), QStringLiteral("Вход"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Вход"));
        EXPECT_EQ(DataAt(0)->Filename, UrlWithCredentials("secure", RtspTestServer::kUser, RtspTestServer::kPassword));
        // The tab is still found by the address it was opened with; the history keeps that address.
        EXPECT_EQ(TabAt(w, 0)->RememberedUrl, sUrl);
        const auto history = zelto::PlayHistory().entries();
        ASSERT_EQ(history.size(), 1);
        EXPECT_EQ(history.first().URL, sUrl);
        CloseWindow();
        QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).clear();
        ASSERT_TRUE(Succeeded(zelto::PlayHistory().clear()));
    }
}

// A login the camera refused brings the prompt back saying so, with the user name as it was given and
// the password to type again; a camera that merely asks for a login gets the prompt empty.
TEST_F(StreamTest, ARefusedLoginBringsThePromptBackSayingSoWithTheUserName)
{
    struct Prompt {
        bool bRefusedShown;
        QString sRefused, sUser, sPassword, sFocus;
    };
    struct Case {
        const char* sName;
        QString sUrl;
        QString sWrongUser; // typed with a wrong password into the first prompt; none: the right login
        QString sFirstUser; // what the first prompt holds
        bool bFirstRefused;
    };
    const Case cases[] = {
        {"asks, then refuses the typed login", Url("secure"), QStringLiteral("viewer"), QString(), false},
        {"a user name an address cannot carry as typed", Url("secure"), QStringLiteral("на:б@р/%"), QString(), false},
        {"refuses the stored login", UrlWithCredentials("secure", "viewer", "wrong"), QString(),
            QStringLiteral("viewer"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        Tfrmzeltoplayer* w = StartWindow();
        QList<Prompt> yPrompts;
        ModalResponder responder([&](QWidget* modal) {
            auto* prompt = qobject_cast<TFrmUserPass*>(modal);
            if (!prompt)
                return ModalResponder::Accept(modal);
            auto* notice = prompt->findChild<QLabel*>(QStringLiteral("LRefused"));
            QWidget* focused = prompt->focusWidget();
            yPrompts.append({notice && notice->isVisible(), notice ? notice->text() : QString(),
                Component<QLineEdit>(prompt, "EdSSHUser")->text(), Component<QLineEdit>(prompt, "EdSSHPass")->text(),
                focused ? focused->objectName() : QString()});
            const bool bWrong = yPrompts.size() == 1 && !c.sWrongUser.isEmpty();
            ModalResponder::AnswerLogin(bWrong ? c.sWrongUser : QString::fromLatin1(RtspTestServer::kUser),
                bWrong ? QStringLiteral("wrong") : QString::fromLatin1(RtspTestServer::kPassword), true)(modal);
        });
        w->PlayFile(c.sUrl, QStringLiteral("Вход"));
        ASSERT_TRUE(WaitPlaying(30000));
        ASSERT_EQ(yPrompts.size(), c.sWrongUser.isEmpty() ? 1 : 2);
        const Prompt& first = yPrompts.first();
        EXPECT_EQ(first.bRefusedShown, c.bFirstRefused);
        EXPECT_EQ(first.sUser, c.sFirstUser);
        EXPECT_EQ(first.sPassword, QString());
        EXPECT_EQ(first.sFocus, c.bFirstRefused ? QStringLiteral("EdSSHPass") : QStringLiteral("EdSSHUser"));
        if (c.bFirstRefused) {
            EXPECT_EQ(first.sRefused, QStringLiteral("Отказан достъп"));
        }
        if (yPrompts.size() == 2) {
            const Prompt& again = yPrompts.last();
            EXPECT_TRUE(again.bRefusedShown);
            EXPECT_EQ(again.sRefused, QStringLiteral("Отказан достъп"));
            EXPECT_EQ(again.sUser.toStdString(), c.sWrongUser.toStdString());
            EXPECT_EQ(again.sPassword, QString());
            EXPECT_EQ(again.sFocus, QStringLiteral("EdSSHPass"));
        }
        CloseWindow();
    }
}

TEST_F(StreamTest, ARefusedCameraWaitsForTheAnswerWithoutBeingTriedAgain)
{
    Tfrmzeltoplayer* w = StartWindow();
    // The user takes a few seconds to answer; the reconnection must not try the refused login
    // meanwhile, or every new refusal would queue another prompt for the same camera.
    ModalResponder responder([](QWidget* modal) {
        QTimer::singleShot(5000, modal,
            [modal] { ModalResponder::AnswerLogin(RtspTestServer::kUser, RtspTestServer::kPassword, true)(modal); });
    });
    w->PlayFile(UrlWithCredentials("secure", "viewer", "wrong"), QStringLiteral("Вход"));
    ASSERT_TRUE(WaitPlaying(30000));
    QTest::qWait(2000);
    EXPECT_EQ(responder.count(), 1) << responder.classes().join(QLatin1Char(' ')).toStdString();
}

TEST_F(StreamTest, CancelClosesTheRefusedTab)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("Открит"));
    ModalResponder responder(ModalResponder::AnswerLogin(QString(), QString(), false));
    w->PlayFile(Url("secure"), QStringLiteral("Заключен"));
    ASSERT_TRUE(WaitUntil([&] { return responder.count() > 0; }));
    ASSERT_TRUE(WaitUntil([&] { return Tabs(w)->count() == 1; }));
    EXPECT_EQ(Tabs(w)->tabText(0), QStringLiteral("Открит"));
    EXPECT_EQ(w->cPlayer, DataAt(0)->Player.get());
}

namespace {

struct PeerRequest {
    std::string sMethod, sPath, sCredentials;
};

// The peer's requests from the nFrom-th on.
std::vector<PeerRequest> RequestsSince(const RtspTestServer& server, size_t nFrom)
{
    std::vector<PeerRequest> yRequests;
    const std::vector<std::string> yLines = server.requests();
    for (size_t i = nFrom; i < yLines.size(); ++i) {
        std::istringstream line(yLines[i]);
        PeerRequest request;
        line >> request.sMethod >> request.sPath >> request.sCredentials;
        yRequests.push_back(request);
    }
    return yRequests;
}

TTabSheet* TabTitled(Tfrmzeltoplayer* w, const QString& sTitle)
{
    for (int i = 0; i < Tabs(w)->count(); ++i)
        if (Tabs(w)->tabText(i) == sTitle)
            return TabAt(w, i);
    return nullptr;
}

} // namespace

// A background tab is refused: the prompt brings that tab forward and the answer goes to its camera only.
TEST_F(StreamTest, LoginActsOnTheRefusedTabNotTheActiveOne)
{
    const size_t nBefore = s_cServer->requests().size();
    Tfrmzeltoplayer* w = StartWindow();
    QStringList yPromptCaptions;
    ModalResponder responder([&](QWidget* modal) {
        yPromptCaptions.append(w->windowTitle());
        ModalResponder::AnswerLogin(RtspTestServer::kUser, RtspTestServer::kPassword, yPromptCaptions.size() == 1)(
            modal);
    });
    const QString sSecure = UrlWithCredentials("secure", "viewer", "wrong");
    // Both in one go: the refusal can only be handled once the open tab is the active one.
    w->PlayFile(sSecure, QStringLiteral("Заключена"));
    w->PlayFile(Url("hd"), QStringLiteral("Открита"));
    TTabSheet* open = TabTitled(w, QStringLiteral("Открита"));
    ASSERT_EQ(ActiveTab(w), open);
    const TMPVBasePlayer* openPlayer = open->Data->Player.get();

    ASSERT_TRUE(WaitUntil([&] { return responder.count() > 0; }, 30000));
    TTabSheet* secure = TabTitled(w, QStringLiteral("Заключена"));
    ASSERT_NE(secure, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return secure->Data->Player->GetState() == mpsPlay; }, 30000));
    EXPECT_EQ(yPromptCaptions.first(), QStringLiteral("Заключена"));
    EXPECT_EQ(ActiveTab(w), secure);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Заключена"));
    EXPECT_EQ(secure->Data->Filename, UrlWithCredentials("secure", RtspTestServer::kUser, RtspTestServer::kPassword));
    // The open tab is untouched: same address, same player, opened once.
    EXPECT_EQ(open->Data->Filename, Url("hd"));
    EXPECT_EQ(open->Data->Player.get(), openPlayer);

    const std::string sTyped = std::string(RtspTestServer::kUser) + ":" + RtspTestServer::kPassword;
    int nHdDescribes = 0;
    bool bTypedReachedSecure = false;
    for (const PeerRequest& request : RequestsSince(*s_cServer, nBefore)) {
        const bool bSecurePath = request.sPath.rfind("/secure", 0) == 0;
        if (request.sCredentials != "-") {
            EXPECT_TRUE(bSecurePath) << request.sMethod << " " << request.sPath << " had credentials";
        }
        if (bSecurePath && request.sCredentials == sTyped)
            bTypedReachedSecure = true;
        if (request.sMethod == "DESCRIBE" && request.sPath == "/hd")
            ++nHdDescribes;
    }
    EXPECT_TRUE(bTypedReachedSecure);
    EXPECT_EQ(nHdDescribes, 1);
}

// Refusals that come while a prompt is open keep their own tab; Cancel closes only the tab asked for,
// and the refusals of a closed tab are dropped.
TEST_F(StreamTest, QueuedRefusalsKeepTheirOwnTab)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("vga"), QStringLiteral("Открита"));
    QStringList yPromptCaptions;
    ModalResponder responder([&](QWidget* modal) {
        yPromptCaptions.append(w->windowTitle());
        // The first camera is given up, the second is let in.
        const bool bOk = w->windowTitle() == QStringLiteral("Втора");
        ModalResponder::AnswerLogin(RtspTestServer::kUser, RtspTestServer::kPassword, bOk)(modal);
    });
    w->PlayFile(UrlWithCredentials("secure", "first", "wrong"), QStringLiteral("Първа"));
    w->PlayFile(UrlWithCredentials("secure", "second", "wrong"), QStringLiteral("Втора"));
    Tabs(w)->setCurrentIndex(0);

    ASSERT_TRUE(WaitUntil(
        [&] {
            TTabSheet* second = TabTitled(w, QStringLiteral("Втора"));
            return !TabTitled(w, QStringLiteral("Първа")) && second && second->Data->Player->GetState() == mpsPlay;
        },
        40000))
        << yPromptCaptions.join(QLatin1Char(',')).toStdString();
    ASSERT_EQ(Tabs(w)->count(), 2);
    EXPECT_TRUE(TabTitled(w, QStringLiteral("Открита")));
    EXPECT_EQ(TabTitled(w, QStringLiteral("Открита"))->Data->Filename, Url("vga"));
    // Every prompt named one of the refused cameras; none came for the first after it was given up.
    EXPECT_FALSE(yPromptCaptions.contains(QStringLiteral("Открита")));
    const int nCancelled = yPromptCaptions.indexOf(QStringLiteral("Първа"));
    ASSERT_GE(nCancelled, 0);
    EXPECT_EQ(yPromptCaptions.lastIndexOf(QStringLiteral("Първа")), nCancelled);
}

// Cameras opened together fail together, and libmpv may hand one camera's failure to another's
// player: each tab still shows its own reason, and only the refused camera is asked for a login, once.
TEST_F(StreamTest, RefusalsOfCamerasOpenedTogetherStayWithTheirTabs)
{
    struct Camera {
        QString sTitle, sUrl;
    };
    const Camera cDead{QStringLiteral("Мъртва"), QStringLiteral("rtsp://127.0.0.1:1/dead")};
    const Camera cSecure{QStringLiteral("Заключена"), UrlWithCredentials("secure", "viewer", "wrong")};
    const Camera cOpen{QStringLiteral("Открита"), Url("hd")};
    // The first camera opened is the player libmpv hands FFmpeg's lines to.
    const std::vector<std::vector<Camera>> yOrders = {{cDead, cSecure, cOpen}, {cOpen, cDead, cSecure}};
    for (const std::vector<Camera>& yOrder : yOrders) {
        SCOPED_TRACE(yOrder.front().sTitle.toStdString());
        Tfrmzeltoplayer* w = StartWindow();
        QStringList yPromptCaptions;
        QString sRefusedState;
        ModalResponder responder([&](QWidget* modal) {
            yPromptCaptions.append(w->windowTitle());
            WaitUntil([&] { return ActiveTab(w)->Data->Connection->State() == TConnectionState::csLoginRefused; });
            sRefusedState = Tabs(w)->tabToolTip(Tabs(w)->currentIndex());
            ModalResponder::AnswerLogin(RtspTestServer::kUser, RtspTestServer::kPassword, true)(modal);
        });
        for (const Camera& camera : yOrder)
            w->PlayFile(camera.sUrl, camera.sTitle);

        ASSERT_TRUE(WaitUntil([&] { return responder.count() > 0; }, 30000));
        TTabSheet* secure = TabTitled(w, cSecure.sTitle);
        ASSERT_NE(secure, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return secure->Data->Player->GetState() == mpsPlay; }, 30000))
            << yPromptCaptions.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(yPromptCaptions.value(0), cSecure.sTitle);
        EXPECT_EQ(sRefusedState, QStringLiteral("Отказан достъп"));

        // The dead camera is tried again twice, refused each time, and never asked for a login.
        const QTabWidget* tabs = Tabs(w);
        const auto stateOf = [&](const Camera& camera) {
            TTabSheet* sheet = TabTitled(w, camera.sTitle);
            return sheet ? tabs->tabToolTip(tabs->indexOf(sheet)) : QStringLiteral("(no tab)");
        };
        EXPECT_TRUE(WaitUntil([&] { return stateOf(cDead).endsWith(QStringLiteral("след 4 с")); }, 30000))
            << stateOf(cDead).toStdString();
        EXPECT_TRUE(stateOf(cDead).startsWith(QStringLiteral("Връзката е отказана"))) << stateOf(cDead).toStdString();
        EXPECT_TRUE(WaitUntil([&] { return stateOf(cOpen) == QStringLiteral("На живо"); }))
            << stateOf(cOpen).toStdString();
        EXPECT_EQ(responder.count(), 1) << yPromptCaptions.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(tabs->count(), 3);
        CloseWindow();
    }
}

// The login retry: a refused stream asks for credentials and plays with them, or its tab closes.
#include <QLineEdit>
#include <QSettings>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/frmzeltoplayer.h"
#include "app/tabsheet.h"
#include "player/mpvbaseplayer.h"
#include "settings/playhistory.h"
#include "tests/app/apptestsupport.h"
#include "windows/frmuserpass.h"

namespace {

// Answers every credentials prompt with the given user and password (OK), or cancels it.
ModalResponder::Handler AnswerPrompt(const QString& sUser, const QString& sPassword, bool bOk)
{
    return [=](QWidget* modal) {
        auto* prompt = qobject_cast<TFrmUserPass*>(modal);
        if (!prompt) {
            ModalResponder::Accept(modal);
            return;
        }
        prompt->EdSSHUser->setText(sUser);
        prompt->EdSSHPass->setText(sPassword);
        QTest::mouseClick(bOk ? prompt->BOK : prompt->BCancel, Qt::LeftButton);
    };
}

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
        ModalResponder responder(AnswerPrompt(RtspTestServer::kUser, RtspTestServer::kPassword, true));
        const QString sUrl = c.bStoredCredentials ? UrlWithCredentials("secure", "viewer", "wrong") : Url("secure");
        w->PlayFile(sUrl, QStringLiteral("Вход"));
        ASSERT_TRUE(WaitUntil([&] { return responder.count() > 0; }));
        EXPECT_EQ(responder.classes().first(), QStringLiteral("TFrmUserPass"));
        ASSERT_TRUE(WaitPlaying(30000));
        ASSERT_EQ(w->cxPageVideo->count(), 1);
        EXPECT_EQ(w->cxPageVideo->tabText(0), QStringLiteral("Вход"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Вход"));
        EXPECT_EQ(DataAt(0)->Filename, UrlWithCredentials("secure", RtspTestServer::kUser, RtspTestServer::kPassword));
        // The tab is still found by the address it was opened with; the history keeps that address.
        EXPECT_EQ(w->TabAt(0)->RememberedUrl, sUrl);
        const auto history = zelto::PlayHistory().entries();
        ASSERT_EQ(history.size(), 1);
        EXPECT_EQ(history.first().URL, sUrl);
        CloseWindow();
        QSettings(QStringLiteral("Tavo Software"), QStringLiteral("zelto")).clear();
        zelto::PlayHistory().clear();
    }
}

TEST_F(StreamTest, CancelClosesTheRefusedTab)
{
    Tfrmzeltoplayer* w = StartWindow();
    w->PlayFile(Url("hd"), QStringLiteral("Открит"));
    ModalResponder responder(AnswerPrompt(QString(), QString(), false));
    w->PlayFile(Url("secure"), QStringLiteral("Заключен"));
    ASSERT_TRUE(WaitUntil([&] { return responder.count() > 0; }));
    ASSERT_TRUE(WaitUntil([&] { return w->cxPageVideo->count() == 1; }));
    EXPECT_EQ(w->cxPageVideo->tabText(0), QStringLiteral("Открит"));
    EXPECT_EQ(w->cPlayer, DataAt(0)->Player.get());
}

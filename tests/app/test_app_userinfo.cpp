// Passwords with characters an address reserves log in to the camera and are never shown or stored
// in the clear: not in the history file, the caption, the history hints nor the log.
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstring>

#include "catalogue/cameraquery.h"
#include "mainwindow/frmzeltoplayer.h"
#include "player/mpvbaseplayer.h"
#include "settings/urluserinfo.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/component.h"
#include "tests/support/succeeded.h"
#include "widgets/tabsheet.h"
#include "windows/frmuserpass.h"

using zelto::test::Component;

namespace {

const char kUser[] = "зрител";
const char kPassword[] = "p@ss:w/r?d#5%41Жx";

RtspTestServer& Server()
{
    static RtspTestServer cServer(kUser, kPassword);
    return cServer;
}

class UserInfoTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().ok()) << "the RTSP peer did not start";
        MainWindowTest::SetUp();
    }

    bool WaitPlaying()
    {
        return WaitUntil([this] { return m_cWindow->cPlayer && m_cWindow->cPlayer->GetState() == mpsPlay; }, 30000);
    }

    QByteArray FileBytes(const QString& sName) const
    {
        QFile file(DataFile(sName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Neither the password nor its percent-encoded form is anywhere the user or another program can read.
    void ExpectPasswordHidden()
    {
        const QString sPlain = QString::fromUtf8(kPassword);
        const QString sEncoded = zelto::UrlUserInfo::encoded(sPlain);
        QStringList yShown{m_cWindow->windowTitle(), QString::fromUtf8(FileBytes(QStringLiteral("history.ini"))),
            QString::fromUtf8(FileBytes(QStringLiteral("zelto.log")))};
        for (int i = 0; i < Tabs(m_cWindow.get())->count(); ++i)
            yShown << Tabs(m_cWindow.get())->tabText(i) << Tabs(m_cWindow.get())->tabToolTip(i);
        for (QAction* action : Component<QMenu>(m_cWindow.get(), "PopupHistory")->actions())
            yShown << action->text() << action->toolTip() << action->statusTip();
        for (const QString& sText : yShown) {
            EXPECT_FALSE(sText.contains(sPlain) || sText.contains(sEncoded)) << sText.toStdString();
            EXPECT_FALSE(sText.contains(QStringLiteral("r?d#5"))) << sText.toStdString();
        }
    }
};

TEST_F(UserInfoTest, ACameraRowWithReservedCharactersInItsPasswordLogsIn)
{
    Tfrmzeltoplayer* w = StartWindow();
    zelto::TCameraQuery* query = Catalogue(w);
    ASSERT_TRUE(query && query->append());
    query->setFieldText(QStringLiteral("NAME"), QStringLiteral("Вход ${path}"));
    query->setFieldText(QStringLiteral("PROTOCOL"), QStringLiteral("rtsp"));
    query->setFieldText(QStringLiteral("URL"), QString::fromStdString(Server().url("secure")).mid(7));
    query->setFieldText(QStringLiteral("username"), QString::fromUtf8(kUser));
    query->setFieldText(QStringLiteral("password"), QString::fromUtf8(kPassword));
    ASSERT_TRUE(Succeeded(query->post()));
    EXPECT_EQ(query->fieldText(QStringLiteral("password")), QString::fromUtf8(kPassword)) << "the row keeps it plain";

    ModalResponder responder([](QWidget* modal) { ModalResponder::Accept(modal); });
    w->SBPlayClick();
    ASSERT_TRUE(WaitPlaying());
    EXPECT_EQ(responder.count(), 0) << responder.classes().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Вход ${path}"));
    ExpectPasswordHidden();
}

TEST_F(UserInfoTest, APasswordTypedAtTheLoginPromptLogsIn)
{
    Tfrmzeltoplayer* w = StartWindow();
    ModalResponder responder(ModalResponder::AnswerLogin(QString::fromUtf8(kUser), QString::fromUtf8(kPassword)));
    w->PlayFile(QString::fromStdString(Server().url("secure")), QString());
    ASSERT_TRUE(WaitPlaying());
    EXPECT_EQ(responder.classes(), QStringList{QStringLiteral("TFrmUserPass")});
    // The refusal that asked for the login is in the log a user can read.
    EXPECT_TRUE(FileBytes(QStringLiteral("zelto.log"))
                    .contains("error zelto.player: ffmpeg/demuxer: rtsp: method DESCRIBE failed: 401"));
    ExpectPasswordHidden();
}

// A user name may hold ":" as well as what else an address reserves; each way of giving the login sends the
// camera the whole of both, as typed.
const char kColonUser[] = "ad:m@n/#?%41";
const char kColonPassword[] = "p:w@/#?%";

RtspTestServer& ColonServer()
{
    static RtspTestServer cServer(kColonUser, kColonPassword);
    return cServer;
}

enum class ELoginWay { CatalogueRow, Address, Prompt };

class ColonUserTest : public UserInfoTest, public ::testing::WithParamInterface<ELoginWay> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ColonServer().ok()) << "the RTSP peer did not start";
        UserInfoTest::SetUp();
    }
};

TEST_P(ColonUserTest, LogsInWithTheWholeUserName)
{
    const QString sUser = QString::fromUtf8(kColonUser);
    const QString sPassword = QString::fromUtf8(kColonPassword);
    const QString sAddress = QString::fromStdString(ColonServer().url("secure"));
    Tfrmzeltoplayer* w = StartWindow();
    ModalResponder responder(ModalResponder::AnswerLogin(sUser, sPassword));
    switch (GetParam()) {
    case ELoginWay::CatalogueRow: {
        zelto::TCameraQuery* query = Catalogue(w);
        ASSERT_TRUE(query && query->append());
        query->setFieldText(QStringLiteral("NAME"), QStringLiteral("Двор"));
        query->setFieldText(QStringLiteral("URL"), sAddress);
        query->setFieldText(QStringLiteral("username"), sUser);
        query->setFieldText(QStringLiteral("password"), sPassword);
        ASSERT_TRUE(Succeeded(query->post()));
        w->SBPlayClick();
        break;
    }
    case ELoginWay::Address:
        w->PlayFile(QStringLiteral("rtsp://%1:%2@%3")
                        .arg(zelto::UrlUserInfo::encoded(sUser), zelto::UrlUserInfo::encoded(sPassword),
                            sAddress.mid(int(std::strlen("rtsp://")))),
            QString());
        break;
    case ELoginWay::Prompt:
        w->PlayFile(sAddress, QString());
        break;
    }
    ASSERT_TRUE(WaitPlaying());
    const std::vector<std::string> yRequests = ColonServer().requests();
    const std::string sSent = std::string(kColonUser) + ":" + kColonPassword;
    EXPECT_TRUE(std::any_of(yRequests.begin(), yRequests.end(),
        [&](const std::string& sLine) { return sLine.rfind("PLAY /secure " + sSent) == 0; }));
    EXPECT_EQ(responder.count(), GetParam() == ELoginWay::Prompt ? 1 : 0)
        << responder.classes().join(QLatin1Char(',')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryWay, ColonUserTest,
    ::testing::Values(ELoginWay::CatalogueRow, ELoginWay::Address, ELoginWay::Prompt),
    [](const ::testing::TestParamInfo<ELoginWay>& info) {
        switch (info.param) {
        case ELoginWay::CatalogueRow:
            return std::string("CatalogueRow");
        case ELoginWay::Address:
            return std::string("Address");
        case ELoginWay::Prompt:
            return std::string("Prompt");
        }
        return std::string();
    });

} // namespace

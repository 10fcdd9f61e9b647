#include "settings/inifile.h"
#include "settings/keyfile.h"
#include "settings/passwordprotector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

using zelto::IniFile;
using zelto::KeyFile;
using zelto::PasswordProtector;

namespace {

const char* const kPlainValues[] = {
    "secret",
    "a",
    "Парола123",
    "p@ss:w/rd?#&=;\"'",
    " leading and trailing ",
    "{zpw}",
    "zpw1",
    "==",
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
};

// Each test gets its own configuration folder, so each starts without a key.
class Protection : public testing::Test {
protected:
    void SetUp() override { useConfigFolder(m_config.path()); }
    void TearDown() override { PasswordProtector::resetKeyCache(); }

    static void useConfigFolder(const QString& sFolder)
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(sFolder));
        PasswordProtector::resetKeyCache();
    }

    QTemporaryDir m_config;
};

TEST_F(Protection, RoundTripsAndNeverShowsThePlainText)
{
    for (const char* plain : kPlainValues) {
        const QString sPlain = QString::fromUtf8(plain);
        SCOPED_TRACE(plain);
        EXPECT_FALSE(PasswordProtector::isProtected(sPlain));
        EXPECT_EQ(PasswordProtector::reveal(sPlain), sPlain) << "plain values written earlier read as plain";

        const QString sStored = PasswordProtector::protect(sPlain);
        EXPECT_TRUE(PasswordProtector::isProtected(sStored));
        if (sPlain.size() >= 6) { // shorter ones turn up in random text by chance
            EXPECT_FALSE(sStored.mid(6).contains(sPlain));
        }
        EXPECT_NE(sStored, PasswordProtector::protect(sPlain)) << "a fresh nonce every time";
        EXPECT_EQ(PasswordProtector::protect(sStored), sStored) << "protecting twice changes nothing";
        EXPECT_EQ(PasswordProtector::reveal(sStored), sPlain);
        PasswordProtector::resetKeyCache();
        EXPECT_EQ(PasswordProtector::reveal(sStored), sPlain) << "the key comes back from its file";
    }
    EXPECT_EQ(PasswordProtector::protect(QString()), QString());
}

TEST_F(Protection, KeyFileIsPrivateToTheUser)
{
    PasswordProtector::protect(QStringLiteral("x"));
    struct stat file {
    }, folder{};
    ASSERT_EQ(::stat(QFile::encodeName(KeyFile::path()).constData(), &file), 0);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(KeyFile::path()).absolutePath()).constData(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(QFileInfo(KeyFile::path()).size(), 32);
}

TEST_F(Protection, ValueThatCannotBeDecryptedReadsAsEmptyPassword)
{
    const QString sStored = PasswordProtector::protect(QStringLiteral("secret"));
    QString sFlipped = sStored;
    sFlipped[sFlipped.size() - 3] =
        sFlipped.at(sFlipped.size() - 3) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    const QString damaged[] = {
        sFlipped,                          // a changed byte fails authentication
        sStored.left(sStored.size() - 10), // cut short
        sStored.left(6),                   // the marker alone
        sStored.left(6) + QStringLiteral("!!not base64!!"),
        sStored.left(6) + QStringLiteral("Жзи"),
    };
    for (const QString& s : damaged) {
        EXPECT_TRUE(PasswordProtector::isProtected(s));
        EXPECT_EQ(PasswordProtector::reveal(s), QString()) << qPrintable(s);
    }

    QTemporaryDir otherUser;
    useConfigFolder(otherUser.path());
    EXPECT_EQ(PasswordProtector::reveal(sStored), QString()) << "another user's key opens nothing";
}

TEST_F(Protection, DamagedKeyFileIsSetAsideAndReplaced)
{
    QDir().mkpath(QFileInfo(KeyFile::path()).absolutePath());
    QFile key(KeyFile::path());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("too short");
    key.close();

    const QString sStored = PasswordProtector::protect(QStringLiteral("secret"));
    PasswordProtector::resetKeyCache();
    EXPECT_EQ(PasswordProtector::reveal(sStored), QStringLiteral("secret"));
    EXPECT_EQ(QFileInfo(KeyFile::path()).size(), 32);
    QFile aside(KeyFile::path() + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("too short"));
}

TEST_F(Protection, ProtectedFormSurvivesIniValueAndSqliteText)
{
    const QString sStored = PasswordProtector::protect(QStringLiteral("Парола:@/?#"));

    IniFile ini(m_config.filePath(QStringLiteral("a.ini")));
    ini.setValue(QStringLiteral("S"), QStringLiteral("k"), sStored);
    EXPECT_EQ(IniFile(ini.path()).value(QStringLiteral("S"), QStringLiteral("k")), sStored);

    sqlite3* pDb = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &pDb), SQLITE_OK);
    sqlite3_exec(pDb, "create table t (password Char(256))", nullptr, nullptr, nullptr);
    sqlite3_stmt* pInsert = nullptr;
    sqlite3_prepare_v2(pDb, "insert into t values (?)", -1, &pInsert, nullptr);
    const QByteArray utf8 = sStored.toUtf8();
    sqlite3_bind_text(pInsert, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(pInsert), SQLITE_DONE);
    sqlite3_finalize(pInsert);
    sqlite3_stmt* pSelect = nullptr;
    sqlite3_prepare_v2(pDb, "select password from t", -1, &pSelect, nullptr);
    ASSERT_EQ(sqlite3_step(pSelect), SQLITE_ROW);
    const QString sBack = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(pSelect, 0)));
    sqlite3_finalize(pSelect);
    sqlite3_close(pDb);

    EXPECT_EQ(sBack, sStored);
    EXPECT_EQ(PasswordProtector::reveal(sBack), QStringLiteral("Парола:@/?#"));
}

// A session bus of the test's own, which starts no service by itself, so what answers is what
// the test starts. The bus and the keyring daemon are ended with the test.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        const QString sConfig = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile config(sConfig);
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:dir=%1</listen><servicedir>%1/none</servicedir>"
                           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                .arg(m_dir.path())
                .toUtf8());
        config.close();
        m_bus.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + sConfig, QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000))
            return;
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
        m_bReady = true;
    }
    ~PrivateSessionBus()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        for (QProcess* pProcess : {&m_keyring, &m_bus}) {
            pProcess->terminate();
            pProcess->waitForFinished(5000);
        }
    }
    bool ready() const { return m_bReady; }

    // An unlocked login keyring, as on a desktop after logging in.
    bool startKeyring()
    {
        const QString sData = m_dir.filePath(QStringLiteral("data"));
        QDir().mkpath(sData);
        qputenv("XDG_DATA_HOME", QFile::encodeName(sData));
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
            {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_keyring.waitForStarted(5000))
            return false;
        m_keyring.write("test-login-password");
        m_keyring.waitForBytesWritten(5000); // no event loop here to write it later
        m_keyring.closeWriteChannel();
        return waitForName("org.freedesktop.secrets");
    }

private:
    bool waitForName(const char* pName)
    {
        for (int i = 0; i < 100; ++i) {
            QProcess check;
            check.start(QStringLiteral("dbus-send"),
                {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                    QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                    QStringLiteral("string:") + QLatin1String(pName)});
            check.waitForFinished(5000);
            if (check.readAllStandardOutput().contains("boolean true"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    bool m_bReady = false;
};

// A desktop without a keyring: the bus answers at once that nobody provides the secret service,
// and the key file takes over.
TEST_F(Protection, SessionBusWithoutSecretServiceFallsBackToKeyFile)
{
    PrivateSessionBus bus;
    if (!bus.ready())
        GTEST_SKIP() << "dbus-daemon is not available";

    const QString sStored = PasswordProtector::protect(QStringLiteral("secret"));
    PasswordProtector::resetKeyCache();
    EXPECT_EQ(PasswordProtector::reveal(sStored), QStringLiteral("secret"));
    EXPECT_TRUE(QFileInfo::exists(KeyFile::path()));
}

// A desktop with an unlocked keyring: the key lives there, no key file is written, and a later
// run finds the same key.
TEST_F(Protection, DesktopKeyringKeepsTheKey)
{
    PrivateSessionBus bus;
    if (!bus.ready() || !bus.startKeyring())
        GTEST_SKIP() << "dbus-daemon or gnome-keyring-daemon is not available";

    const QString sStored = PasswordProtector::protect(QStringLiteral("secret"));
    PasswordProtector::resetKeyCache();
    EXPECT_EQ(PasswordProtector::reveal(sStored), QStringLiteral("secret"));
    EXPECT_FALSE(QFileInfo::exists(KeyFile::path()));
}

} // namespace

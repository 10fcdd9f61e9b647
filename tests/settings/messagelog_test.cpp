#include "settings/datapaths.h"
#include "settings/logcategories.h"
#include "settings/messagelog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using zelto::DataPaths;
using zelto::MessageLog;

namespace {

class MessageLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        DataPaths::setFolderOverride(m_dir.path());
        MessageLog::install();
    }
    void TearDown() override
    {
        MessageLog::uninstall();
        DataPaths::setFolderOverride(QString());
    }

    QString logPath(const char* suffix = "") const
    {
        return m_dir.filePath(QStringLiteral("zelto.log") + QLatin1String(suffix));
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
};

// Standard error is caught in a file while the messages are written.
QByteArray stderrOf(const std::function<void()>& write)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("stderr")));
    const int saved = ::dup(STDERR_FILENO);
    FILE* caught = std::fopen(path.constData(), "w");
    ::dup2(::fileno(caught), STDERR_FILENO);
    write();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(caught);
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(MessageLogTest, EachPartLogsToStandardErrorAndTheFileWithPasswordsMasked)
{
    const QByteArray output = stderrOf([] {
        qCWarning(zelto::lcPlayer, "ffmpeg: Failed to open rtsp://admin:p%%40ss@127.0.0.1:554/live");
        qCCritical(zelto::lcCatalogue, "database is locked");
        qCWarning(zelto::lcSettings, "bad value in 'http://u:s3cret@h/x'");
    });
    const QByteArray file = read(logPath());
    for (const QByteArray& text : {output, file}) {
        EXPECT_TRUE(text.contains("warning zelto.player: ffmpeg: Failed to open rtsp://admin:***@127.0.0.1:554/live\n"))
            << text.constData();
        EXPECT_TRUE(text.contains("error zelto.catalogue: database is locked\n")) << text.constData();
        EXPECT_TRUE(text.contains("warning zelto.settings: bad value in 'http://u:***@h/x'\n")) << text.constData();
        EXPECT_FALSE(text.contains("p%40ss") || text.contains("s3cret")) << text.constData();
    }
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(logPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "addresses and user names are the owner's business";
}

TEST(MessageLogLine, ControlAndDirectionCharactersCannotForgeALine)
{
    const struct {
        QString text;
        QString written;
    } cases[] = {
        {QStringLiteral("found Camera\n2027-01-01 warning zelto.app: forged"),
            QStringLiteral("found Camera\\n2027-01-01 warning zelto.app: forged")},
        {QStringLiteral("a\r\tb"), QStringLiteral("a\\r\\x09b")},
        {QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("\\x00x")},
        {QStringLiteral("cam") + QChar(0x202E) + QStringLiteral("gpj.exe"), QStringLiteral("cam\\u202Egpj.exe")},
        {QStringLiteral("Камера 1 — вход"), QStringLiteral("Камера 1 — вход")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        const QString line = MessageLog::line(QtWarningMsg, "zelto.onvif", c.text);
        EXPECT_TRUE(line.endsWith(QStringLiteral("warning zelto.onvif: ") + c.written + QLatin1Char('\n')))
            << line.toStdString();
        EXPECT_EQ(line.count(QLatin1Char('\n')), 1);
    }
}

TEST_F(MessageLogTest, AFullFileBecomesTheOneOlderFile)
{
    const QByteArray full(MessageLog::kMaxFileSize - 10, 'a');
    write(logPath(), full);
    write(logPath(".1"), "the one before\n");
    stderrOf([] { qCWarning(zelto::lcPlayer, "a line longer than ten bytes"); });
    EXPECT_EQ(read(logPath(".1")), full);
    EXPECT_TRUE(read(logPath()).endsWith("warning zelto.player: a line longer than ten bytes\n"));
    EXPECT_LT(read(logPath()).size(), 200);
    EXPECT_FALSE(QFile::exists(logPath(".2")));

    stderrOf([] { qCWarning(zelto::lcPlayer, "one more"); });
    EXPECT_EQ(read(logPath(".1")), full) << "a file with room is appended to";
    EXPECT_TRUE(read(logPath()).endsWith("one more\n"));
}

} // namespace

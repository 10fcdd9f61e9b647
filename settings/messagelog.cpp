/*
 * Takes over Qt's message output and writes each message as one line to stderr and to a log file
 * in the data folder. The handler builds the line, with passwords masked and control characters
 * escaped, then writes it under one lock. The file is opened and closed for each line, and its
 * size is checked before each write.
 */
#include "settings/messagelog.h"

#include "settings/datapaths.h"
#include "settings/urluserinfo.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelto {

const char* const MessageLog::FileName = "zelto.log";

namespace {

QMutex g_cLock; // messages come from the event threads too
QtMessageHandler g_pPrevious = nullptr;

const char* levelName(QtMsgType eType)
{
    switch (eType) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "error";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

qint64 sizeOf(const QByteArray& path)
{
    struct stat st { };
    return ::stat(path.constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

void writeAll(int fd, const QByteArray& bytes)
{
    // A write may take only part of the bytes, so the loop goes on from where the last one
    // stopped.
    for (qint64 nDone = 0; nDone < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + nDone, size_t(bytes.size() - nDone));
        if (n <= 0)
            return; // a log that cannot be written must not stop the program
        nDone += n;
    }
}

void handler(QtMsgType eType, const QMessageLogContext& context, const QString& sText)
{
    const QByteArray line = MessageLog::line(eType, context.category, sText).toUtf8();
    // Looked up for each message, so a folder override applies from the next line on.
    const QString sPath = DataPaths::file(QString::fromLatin1(MessageLog::FileName));
    QMutexLocker lock(&g_cLock);
    writeAll(STDERR_FILENO, line);
    MessageLog::append(sPath, line);
}

} // namespace

namespace {

bool isDirectionMark(char16_t c)
{
    // U+2028 and U+2029 are not direction marks but line and paragraph separators, which could
    // also split one entry in a viewer.
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
        c == 0x2028 || c == 0x2029;
}

} // namespace

QString MessageLog::printable(const QString& sText)
{
    QString out;
    out.reserve(sText.size());
    for (const QChar ch : sText) {
        const char16_t c = ch.unicode();
        if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (isDirectionMark(c))
            out += QLatin1String("\\u") + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

QString MessageLog::line(QtMsgType eType, const char* sCategory, const QString& sText)
{
    // Masking comes before escaping, so it sees the address as it was logged. The four-argument
    // arg() substitutes in one pass, so a "%1" inside the message stays as it is.
    return QStringLiteral("%1 %2 %3: %4\n")
        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QString::fromLatin1(levelName(eType)),
            QString::fromLatin1(sCategory ? sCategory : "default"), printable(UrlUserInfo::maskedInText(sText)));
}

// Takes no lock itself: the handler holds g_cLock around the size check, rename and write.
void MessageLog::append(const QString& sPath, const QByteArray& line)
{
    const QByteArray path = QFile::encodeName(sPath);
    if (sizeOf(path) + line.size() > kMaxFileSize)
        std::rename(path.constData(), (path + ".1").constData());
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeAll(fd, line);
    ::close(fd);
}

void MessageLog::install()
{
    QtMessageHandler previous = qInstallMessageHandler(handler);
    // A second install() gets this handler back; storing it would make uninstall() put it in
    // again.
    if (previous != handler)
        g_pPrevious = previous;
}

void MessageLog::uninstall()
{
    qInstallMessageHandler(g_pPrevious);
    g_pPrevious = nullptr;
}

} // namespace zelto

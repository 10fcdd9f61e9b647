#include "live/recordingtarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "settings/urluserinfo.h"

namespace zelto {

namespace {

// Where the name's extension begins; its end when it has none. A dot that starts the name marks a
// hidden file, not an extension.
int StemEnd(const QString& sPath)
{
    const int nNameStart = sPath.lastIndexOf(QLatin1Char('/')) + 1;
    const int nDot = sPath.lastIndexOf(QLatin1Char('.'));
    return nDot > nNameStart ? nDot : sPath.size();
}

// The host of an address with a scheme: user information and port left out.
QString AddressHost(const QString& sAddress)
{
    const int nStart = sAddress.indexOf(QLatin1String("://")) + 3;
    int nEnd = sAddress.size();
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const int n = sAddress.indexOf(c, nStart);
        if (n >= 0 && n < nEnd)
            nEnd = n;
    }
    QString sHost = sAddress.mid(nStart, nEnd - nStart);
    sHost = sHost.mid(sHost.lastIndexOf(QLatin1Char('@')) + 1);
    const int nColon = sHost.lastIndexOf(QLatin1Char(':'));
    if (nColon >= 0 && nColon > sHost.lastIndexOf(QLatin1Char(']')))
        sHost.truncate(nColon);
    return sHost;
}

bool IsVideoFileName(const QString& sName)
{
    static const QStringList kVideoSuffixes = {QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("avi"),
        QStringLiteral("mov"), QStringLiteral("ts"), QStringLiteral("webm"), QStringLiteral("m4v"),
        QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("flv"), QStringLiteral("wmv")};
    return kVideoSuffixes.contains(QFileInfo(sName).suffix(), Qt::CaseInsensitive);
}

} // namespace

QString RecordingSuggestion(const QString& sTitle, const QDateTime& tWhen)
{
    QString sName = sTitle;
    if (UrlUserInfo(sName).hasScheme())
        sName = AddressHost(sName);
    else if (IsVideoFileName(sName))
        sName = QFileInfo(sName).completeBaseName();
    // Folder separators and control characters have no place in a file name; a leading dot would hide it.
    for (QChar& c : sName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    sName = sName.simplified();
    while (sName.startsWith(QLatin1Char('.')))
        sName = sName.mid(1).trimmed();
    if (sName.isEmpty())
        sName = QCoreApplication::translate("RecordingTarget", "Запис");
    return sName + QLatin1Char(' ') + tWhen.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + QStringLiteral(".mp4");
}

bool FolderTakesFiles(const QString& sFolder)
{
    if (sFolder.isEmpty() || !QFileInfo(sFolder).isDir())
        return false;
    // Tried, not read off the permissions: those say yes to root in /proc, where nothing can be made,
    // and a file dialog opened there hangs reading files that never end.
    QTemporaryFile probe(QDir(sFolder).filePath(QStringLiteral(".zelto-XXXXXX")));
    return probe.open();
}

QString RecordingStartFolder(const QString& sLastUsed)
{
    if (FolderTakesFiles(sLastUsed))
        return sLastUsed;
    const QString sVideos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (!sVideos.isEmpty() && QFileInfo(sVideos).isDir())
        return sVideos;
    return QDir::homePath();
}

QString RecordingTarget(const QString& sChosen, bool bVideoFilter)
{
    if (!bVideoFilter)
        return sChosen;
    return sChosen.left(StemEnd(sChosen)) + QStringLiteral(".mp4");
}

QString RecordingContinuation(const QString& sFirst)
{
    const int nStemEnd = StemEnd(sFirst);
    for (int nPart = 2;; ++nPart) {
        const QString sPart = sFirst.left(nStemEnd) + QStringLiteral("_%1").arg(nPart) + sFirst.mid(nStemEnd);
        if (!QFileInfo::exists(sPart))
            return sPart;
    }
}

} // namespace zelto

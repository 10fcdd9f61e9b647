#include "settings/datapaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryFile>

namespace zelto {

namespace {

QMutex g_overrideLock;
QString g_sOverride;

QString withSlash(const QString& sFolder)
{
    return sFolder.endsWith(QLatin1Char('/')) ? sFolder : sFolder + QLatin1Char('/');
}

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (or in tools without one) the kernel still knows.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

// Tried, not deduced from permission bits: root, read-only mounts and access lists all answer truly.
bool isWritableFolder(const QString& sFolder)
{
    if (!QFileInfo(sFolder).isDir())
        return false;
    QTemporaryFile probe(QDir(sFolder).filePath(QStringLiteral(".zelto-probe-XXXXXX")));
    return probe.open();
}

} // namespace

QString DataPaths::userDataFolder()
{
    QString sBase = qEnvironmentVariable("XDG_DATA_HOME");
    if (sBase.isEmpty() || !QDir::isAbsolutePath(sBase))
        sBase = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(sBase) + QStringLiteral("zelto/");
}

QString DataPaths::folderFor(const QString& sExecutableFolder)
{
    if (isWritableFolder(sExecutableFolder))
        return withSlash(QDir::cleanPath(sExecutableFolder));
    const QString sUser = userDataFolder();
    QDir().mkpath(sUser); // a failure shows later, at the first write, with the file's own name
    return sUser;
}

QString DataPaths::folder()
{
    {
        QMutexLocker lock(&g_overrideLock);
        if (!g_sOverride.isEmpty())
            return g_sOverride;
    }
    // Decided once, so the files never move between two places during one run.
    static const QString s_sFolder = folderFor(executableFolder());
    return s_sFolder;
}

QString DataPaths::file(const QString& sName)
{
    return folder() + sName;
}

void DataPaths::setFolderOverride(const QString& sFolder)
{
    QMutexLocker lock(&g_overrideLock);
    g_sOverride = sFolder.isEmpty() ? QString() : withSlash(sFolder);
}

} // namespace zelto

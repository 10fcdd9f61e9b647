#include "settings/datapaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryFile>

#include <utility>

namespace zelto {

const char* const DataPaths::HelpPageName = "zelto.html";

namespace {

QMutex g_overrideLock;
QString g_sOverride;
QString g_sNotice; // under g_overrideLock

const QString kCatalogue = QStringLiteral("zelto.DB3");
const QString kHistory = QStringLiteral("history.ini");

void setNotice(const QString& sText)
{
    QMutexLocker lock(&g_overrideLock);
    g_sNotice = sText;
}

// A copy the owner alone can read, as the program makes its own new files.
bool copyOwnerOnly(const QString& sFrom, const QString& sTo)
{
    return QFile::copy(sFrom, sTo) && QFile::setPermissions(sTo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The cameras and recent plays a read-only program folder holds (an installation that came with
// them) would otherwise seem lost: they are copied to the data folder on its first use.
void copyFilesFrom(const QString& sFromFolder, const QString& sToFolder)
{
    const QDir from(sFromFolder);
    const QDir to(sToFolder);
    if (to.exists(kCatalogue) || !from.exists(kCatalogue))
        return;
    if (!copyOwnerOnly(from.filePath(kCatalogue), to.filePath(kCatalogue))) {
        QFile::remove(to.filePath(kCatalogue));
        setNotice(QCoreApplication::translate("DataPaths",
            "Каталогът с камерите „%1“ не можа да бъде копиран в „%2“; програмата започва с празен каталог.")
                      .arg(from.filePath(kCatalogue), sToFolder));
        return;
    }
    if (from.exists(kHistory) && !to.exists(kHistory))
        copyOwnerOnly(from.filePath(kHistory), to.filePath(kHistory));
    setNotice(QCoreApplication::translate("DataPaths",
        "Папката на програмата „%1“ е само за четене, затова каталогът с камерите и историята "
        "бяха копирани в „%2“. Промените се пазят там.")
                  .arg(sFromFolder, sToFolder));
}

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

QString DataPaths::installedDataFolderFor(const QString& sExecutableFolder)
{
    return withSlash(QDir::cleanPath(withSlash(sExecutableFolder) + QStringLiteral(ZELTO_DATA_FROM_BIN)));
}

bool DataPaths::isInstalledAt(const QString& sExecutableFolder)
{
    const QString sPage = QString::fromLatin1(HelpPageName);
    return !QFileInfo::exists(QDir(sExecutableFolder).filePath(sPage)) &&
        QFileInfo::exists(installedDataFolderFor(sExecutableFolder) + sPage);
}

QString DataPaths::folderFor(const QString& sExecutableFolder)
{
    const bool bInstalled = isInstalledAt(sExecutableFolder);
    if (!bInstalled && isWritableFolder(sExecutableFolder))
        return withSlash(QDir::cleanPath(sExecutableFolder));
    const QString sUser = userDataFolder();
    QDir().mkpath(sUser); // a failure shows later, at the first write, with the file's own name
    if (!bInstalled)
        copyFilesFrom(sExecutableFolder, sUser);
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

QString DataPaths::takeNotice()
{
    QMutexLocker lock(&g_overrideLock);
    return std::exchange(g_sNotice, QString());
}

} // namespace zelto

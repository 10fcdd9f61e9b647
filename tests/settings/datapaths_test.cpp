#include "settings/datapaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zelto::DataPaths;

namespace {

TEST(DataPaths, WritableExecutableFolderKeepsTheFilesBesideIt)
{
    QTemporaryDir exe;
    EXPECT_EQ(DataPaths::folderFor(exe.path()), exe.path() + QLatin1Char('/'));
    EXPECT_FALSE(QDir(DataPaths::userDataFolder()).exists()) << "nothing made in the user's folder";
}

TEST(DataPaths, UnwritableExecutableFolderMovesThemToTheUserDataFolder)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QTemporaryDir exe;
    QFile plain(exe.filePath(QStringLiteral("file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // A path below a plain file is writable by nobody, root included; so is a read-only system folder.
    for (const QString& sFolder : { plain.fileName() + QStringLiteral("/bin"), QStringLiteral("/proc/self") }) {
        const QString sChosen = DataPaths::folderFor(sFolder);
        EXPECT_EQ(sChosen, data.path() + QStringLiteral("/zelto/"));
        EXPECT_TRUE(QFileInfo(sChosen).isDir()) << "created on demand";
    }
}

TEST(DataPaths, OverrideWinsAndEmptyRestoresTheRule)
{
    const QString sNormal = DataPaths::folder();
    EXPECT_TRUE(sNormal.endsWith(QLatin1Char('/')));
    DataPaths::setFolderOverride(QStringLiteral("/tmp/zelto-test"));
    EXPECT_EQ(DataPaths::file(QStringLiteral("zelto.DB3")), QStringLiteral("/tmp/zelto-test/zelto.DB3"));
    DataPaths::setFolderOverride(QString());
    EXPECT_EQ(DataPaths::folder(), sNormal);
}

} // namespace

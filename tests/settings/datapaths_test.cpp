#include "settings/datapaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/unprivilegedchild.h"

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
    for (const QString& sFolder : {plain.fileName() + QStringLiteral("/bin"), QStringLiteral("/proc/self")}) {
        const QString sChosen = DataPaths::folderFor(sFolder);
        EXPECT_EQ(sChosen, data.path() + QStringLiteral("/zelto/"));
        EXPECT_TRUE(QFileInfo(sChosen).isDir()) << "created on demand";
    }
}

// Where the help page lies tells an installed program from a build tree or an unpacked copy.
TEST(DataPaths, InstalledProgramKeepsItsFilesInTheUserDataFolderThoughItCouldWriteBesideItself)
{
    struct Layout {
        const char* sName;
        bool bPageBeside, bPageInstalled, bInstalled;
    };
    const Layout yLayouts[] = {
        {"installed", false, true, true},
        {"build tree or unpacked copy", true, false, false},
        {"page in both places", true, true, false},
        {"no page anywhere", false, false, false},
    };
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString sPage = QString::fromLatin1(DataPaths::HelpPageName);
    for (const Layout& layout : yLayouts) {
        QTemporaryDir prefix;
        const QString sBin = prefix.filePath(QStringLiteral("bin"));
        const QString sShare = DataPaths::installedDataFolderFor(sBin);
        ASSERT_TRUE(sShare.startsWith(prefix.path() + QLatin1Char('/'))) << qPrintable(sShare);
        ASSERT_TRUE(QDir().mkpath(sBin) && QDir().mkpath(sShare));
        if (layout.bPageBeside) {
            ASSERT_TRUE(QFile(sBin + QLatin1Char('/') + sPage).open(QIODevice::WriteOnly));
        }
        if (layout.bPageInstalled) {
            ASSERT_TRUE(QFile(sShare + sPage).open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(DataPaths::isInstalledAt(sBin), layout.bInstalled) << layout.sName;
        EXPECT_EQ(DataPaths::folderFor(sBin),
            layout.bInstalled ? data.path() + QStringLiteral("/zelto/") : sBin + QLatin1Char('/'))
            << layout.sName;
    }
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An installation whose folder the user cannot write, holding cameras and plays: they move with the user.
TEST(DataPaths, AReadOnlyProgramFolderHandsItsCatalogueAndHistoryToTheDataFolderOnce)
{
    QTemporaryDir exe;
    QTemporaryDir data;
    for (const char* name : {"zelto.DB3", "history.ini"}) {
        QFile file(exe.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("content of ") + name);
    }
    // The child may run as nobody: the folders are opened to it.
    ::chmod(QFile::encodeName(exe.path()).constData(), 0755);
    ::chmod(QFile::encodeName(data.path()).constData(), 0777);
    EXPECT_EXIT(
        {
            becomeUnprivilegedOrLockFolder(exe.path());
            qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
            const QString chosen = DataPaths::folderFor(exe.path());
            CHILD_EXPECT(chosen == data.path() + QStringLiteral("/zelto/"));
            CHILD_EXPECT(contentOf(chosen + QStringLiteral("zelto.DB3")) == "content of zelto.DB3");
            CHILD_EXPECT(contentOf(chosen + QStringLiteral("history.ini")) == "content of history.ini");
            CHILD_EXPECT(QFile::permissions(chosen + QStringLiteral("zelto.DB3")) ==
                (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser));
            const QString notice = DataPaths::takeNotice();
            std::fprintf(stderr, "notice: %s\n", notice.toUtf8().constData());
            CHILD_EXPECT(DataPaths::takeNotice().isEmpty());
            // Once the data folder has a catalogue it is the user's: never replaced again.
            QFile mine(chosen + QStringLiteral("zelto.DB3"));
            CHILD_EXPECT(mine.open(QIODevice::WriteOnly) && mine.write("edited") == 6);
            mine.close();
            CHILD_EXPECT(DataPaths::folderFor(exe.path()) == chosen);
            CHILD_EXPECT(contentOf(chosen + QStringLiteral("zelto.DB3")) == "edited");
            CHILD_EXPECT(DataPaths::takeNotice().isEmpty());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "notice: .*само за четене.*копирани");
    ::chmod(QFile::encodeName(exe.path()).constData(), 0755);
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

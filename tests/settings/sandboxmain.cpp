// Every settings test process gets a private home, configuration and data folder and no session bus,
// so it never reads or writes the user's own key, settings or history, even when run by hand.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    for (const char* pName : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" }) {
        const QString sFolder = sandbox.filePath(QString::fromLatin1(pName));
        QDir().mkpath(sFolder);
        QFile::setPermissions(sFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(pName, QFile::encodeName(sFolder));
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

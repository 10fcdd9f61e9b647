#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

// Each test process gets its own configuration and data folders (the password key file lives
// there) and never talks to the desktop's secret store.
int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(sandbox.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(sandbox.path() + QStringLiteral("/data")));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QDir().mkpath(sandbox.path() + QStringLiteral("/config"));
    QDir().mkpath(sandbox.path() + QStringLiteral("/data"));

    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}

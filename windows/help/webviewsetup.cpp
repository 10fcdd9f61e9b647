/*
 * Creates one web engine profile on the first request and returns that same object afterwards,
 * with the sandbox decision made just before it is created.
 */
#include "windows/help/webviewsetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QWebEngineProfile>

#include <cstdio>
#include <unistd.h>

namespace zelto {

namespace {

const char* const kProfileName = "zelto-help";

void dropSandboxForRoot()
{
    if (!WebViewSetup::runsWithoutSandbox())
        return;
    // Read by the engine when it starts, which is when the first profile is made.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fputs("zelto: running as root, the help window's web view starts without its sandbox\n", stderr);
}

} // namespace

bool WebViewSetup::runsWithoutSandbox()
{
    // The effective user counts, so a program started through sudo is root here too.
    return ::geteuid() == 0;
}

QWebEngineProfile* WebViewSetup::profile()
{
    // Set without a lock, so calls belong on the GUI thread, and only while the application object
    // that owns the profile exists.
    static QWebEngineProfile* s_cProfile = nullptr;
    if (!s_cProfile) {
        dropSandboxForRoot();
        s_cProfile = new QWebEngineProfile(QString::fromLatin1(kProfileName), QCoreApplication::instance());
        const QString sData = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        s_cProfile->setPersistentStoragePath(QDir(sData).filePath(QString::fromLatin1(kProfileName)));
        s_cProfile->setCachePath(QDir(sData).filePath(QStringLiteral("zelto-help-cache")));
    }
    return s_cProfile;
}

} // namespace zelto

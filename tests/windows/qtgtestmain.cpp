// GoogleTest entry for tests that need a QApplication.
#include <QApplication>

#include <gtest/gtest.h>

#include "app/sessionbusguard.h"
#include "windows/help/webviewsetup.h"

int main(int argc, char** argv)
{
    // The web view setup and the bus guard must precede QApplication, and Settle follows it. Being
    // declared first, busGuard is also destroyed after app.
    zelto::WebViewSetup::beforeApplication();
    TSessionBusGuard busGuard;
    QApplication app(argc, argv);
    busGuard.Settle();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("ZELTO Player"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// GoogleTest entry for tests that need a QApplication.
#include <QApplication>

#include <gtest/gtest.h>

#include "windows/webviewsetup.h"

int main(int argc, char** argv)
{
    zelto::WebViewSetup::beforeApplication();
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("ZELTO Player"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

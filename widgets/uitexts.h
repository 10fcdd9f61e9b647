#pragma once

#include <QCoreApplication>
#include <QString>

namespace zelto {

// Texts that more than one window shows, each written once so that one translation reaches every
// place. Each call translates afresh: a translator installed after start-up is heard.
class UiTexts {
    Q_DECLARE_TR_FUNCTIONS(UiTexts)

public:
    // Window titles and message box captions; a name, so never translated.
    static QString ProgramName();
    static QString Play();
    static QString Pause();
    static QString Stop();
    static QString FullScreen();
    static QString ScreenShot();
    static QString Exit();
    static QString Add();
    static QString Search();
    static QString WebCamera();
    static QString Settings();
    // The first item of the aspect and zoom menus, and the aspect label of an unknown ratio.
    static QString ByDefault();
};

} // namespace zelto

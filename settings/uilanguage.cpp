#include "settings/uilanguage.h"

#include <QCoreApplication>
#include <QVariant>

#include <QStringList>

#include <atomic>

namespace zelto {

namespace {

std::atomic<UiLanguage> g_eCurrent{UiLanguage::Bulgarian};

} // namespace

UiLanguage UiLanguageFor(const QLocale& locale)
{
    const QStringList yLanguages = locale.uiLanguages();
    const QLocale first = yLanguages.isEmpty() ? locale : QLocale(yLanguages.first());
    return first.language() == QLocale::English ? UiLanguage::English : UiLanguage::Bulgarian;
}

// Also kept on the application object: a window loaded as a module carries its own copy of this
// file, and only the application is one for all of them.
const char* const kLanguageProperty = "zeltoUiLanguage";

UiLanguage CurrentUiLanguage()
{
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        const QVariant language = app->property(kLanguageProperty);
        if (language.isValid())
            return static_cast<UiLanguage>(language.toInt());
    }
    return g_eCurrent.load();
}

void SetCurrentUiLanguage(UiLanguage eLanguage)
{
    g_eCurrent.store(eLanguage);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kLanguageProperty, static_cast<int>(eLanguage));
}

} // namespace zelto

#include "settings/uilanguage.h"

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

UiLanguage CurrentUiLanguage()
{
    return g_eCurrent.load();
}

void SetCurrentUiLanguage(UiLanguage eLanguage)
{
    g_eCurrent.store(eLanguage);
}

} // namespace zelto

#pragma once

#include <QLocale>

namespace zelto {

// The two languages the program speaks. Bulgarian is its own; English is a translation of it.
enum class UiLanguage { Bulgarian, English };

// English for any English locale, Bulgarian for every other and for none ("C"). A system locale
// answers with the desktop's message languages in order (LANGUAGE first, then LC_ALL, LC_MESSAGES or
// LANG, as Qt reads them); the first of them decides.
UiLanguage UiLanguageFor(const QLocale& locale);

// The language this process shows, as the start-up chose it; Bulgarian until then.
UiLanguage CurrentUiLanguage();
void SetCurrentUiLanguage(UiLanguage eLanguage);

} // namespace zelto

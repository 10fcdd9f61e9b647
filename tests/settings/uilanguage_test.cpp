#include "settings/uilanguage.h"

#include <gtest/gtest.h>

using zelto::UiLanguage;

// Any English locale gets the English texts; every other language, and none, the Bulgarian ones.
TEST(UiLanguage, EnglishForEveryEnglishLocaleOnly)
{
    const struct {
        const char* sLocale;
        UiLanguage eExpected;
    } yCases[] = {
        {"en_US", UiLanguage::English},
        {"en_GB", UiLanguage::English},
        {"en_IN", UiLanguage::English},
        {"en", UiLanguage::English},
        {"C", UiLanguage::Bulgarian},
        {"POSIX", UiLanguage::Bulgarian},
        {"bg_BG", UiLanguage::Bulgarian},
        {"de_DE", UiLanguage::Bulgarian},
        {"fr_CA", UiLanguage::Bulgarian},
    };
    for (const auto& c : yCases)
        EXPECT_EQ(zelto::UiLanguageFor(QLocale(QLatin1String(c.sLocale))), c.eExpected) << c.sLocale;
}

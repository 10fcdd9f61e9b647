/*
 * Chooses the help page's path by interface language and by whether the program runs from an
 * installed place, and builds the notice for a missing page. path() does not test that the file
 * exists, so the caller has to.
 */
#include "windows/help/helppage.h"

#include <QCoreApplication>
#include <QDir>

#include "settings/datapaths.h"
#include "settings/uilanguage.h"

namespace zelto {

QString HelpPage::fileName()
{
    if (CurrentUiLanguage() == UiLanguage::English)
        return QStringLiteral("zelto_en.html");
    return QString::fromLatin1(DataPaths::HelpPageName);
}

QString HelpPage::besideExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName());
}

QString HelpPage::installedCopy()
{
    // Joined as plain strings, so the folder must already end in a separator.
    return DataPaths::installedDataFolderFor(QCoreApplication::applicationDirPath()) + fileName();
}

QString HelpPage::path()
{
    return DataPaths::isInstalledAt(QCoreApplication::applicationDirPath()) ? installedCopy() : besideExecutable();
}

QString HelpPage::missingPageHtml(const QString& sPath)
{
    // The path is escaped before it enters the markup: a folder "a&b" goes in as "a&amp;b" and is
    // displayed unchanged.
    return QCoreApplication::translate("HelpPage",
        "<!DOCTYPE html><html lang=\"bg\"><head><meta charset=\"utf-8\">"
        "<title>ZELTO Player – Помощ</title></head><body style=\"font-family: sans-serif\">"
        "<h2>Страницата с помощ липсва</h2>"
        "<p>Файлът „%1“ не е намерен или не може да бъде прочетен. "
        "Инсталирайте програмата отново, за да го възстановите.</p></body></html>")
        .arg(QDir::toNativeSeparators(sPath).toHtmlEscaped());
}

} // namespace zelto

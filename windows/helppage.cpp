/*
 * Finds the help page by testing for the file, first beside the executable and then in the
 * installed data folder.
 */
#include "windows/helppage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zelto {

QString HelpPage::fileName()
{
    return QStringLiteral("zelto.html");
}

QString HelpPage::besideExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName());
}

QString HelpPage::installedCopy()
{
    const QDir data(QCoreApplication::applicationDirPath() + QStringLiteral("/" ZELTO_DATA_FROM_BIN));
    // Resolves ".." in the text of the path: with "../share/zelto", a program in /usr/bin gets
    // /usr/share/zelto/zelto.html.
    return QDir::cleanPath(data.filePath(fileName()));
}

QString HelpPage::path()
{
    const QString sBeside = besideExecutable();
    if (QFileInfo::exists(sBeside))
        return sBeside;
    const QString sInstalled = installedCopy();
    if (QFileInfo::exists(sInstalled))
        return sInstalled;
    // Neither file exists, yet the result is still a usable path and not an empty string.
    return sBeside;
}

} // namespace zelto

/*
 * Turns a player's message about a local file that would not open into a translated reason, or
 * into an empty string.
 */
#include "mainwindow/filefailure.h"

#include <QCoreApplication>

#include <utility>

QString FileFailureReason(const QString& sMsg)
{
    // libmpv's lines for a file it cannot open or read, most specific first.
    static const std::pair<const char*, const char*> kCauses[] = {
        {"No such file or directory", QT_TRANSLATE_NOOP("FileFailure", "файлът не съществува")},
        {"Permission denied", QT_TRANSLATE_NOOP("FileFailure", "няма право за четене на файла")},
        {"Failed to recognize file format", QT_TRANSLATE_NOOP("FileFailure", "непознат формат")},
        {"Failed to open", QT_TRANSLATE_NOOP("FileFailure", "файлът не може да бъде отворен")},
    };
    // The first entry found wins: "Failed to open x: Permission denied" gives the permission
    // reason, not the general one.
    for (const auto& [sLine, sReason] : kCauses)
        if (sMsg.contains(QLatin1String(sLine)))
            return QCoreApplication::translate("FileFailure", sReason);
    return QString();
}

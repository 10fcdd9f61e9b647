/*
 * Spots a refused login by two substrings; an empty message has neither.
 */
#include "mainwindow/loginfailure.h"

bool IsLoginFailure(const QString& sMsg)
{
    return sMsg.contains(QLatin1String("401")) || sMsg.toLower().contains(QLatin1String("auth"));
}

/*
 * Defines the log categories, debug messages off by default, and the shared failure logger.
 */
#include "settings/logcategories.h"

namespace zelto {

Q_LOGGING_CATEGORY(lcPlayer, "zelto.player", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCatalogue, "zelto.catalogue", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "zelto.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "zelto.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCapture, "zelto.capture", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHelp, "zelto.help", QtInfoMsg)

void logFailure(const QLoggingCategory& category, const QString& sText)
{
    // Without noquote() the text would be logged in quotes with its special characters escaped.
    qCWarning(category).noquote() << sText;
}

} // namespace zelto

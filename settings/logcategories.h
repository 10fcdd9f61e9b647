#pragma once

#include <QLoggingCategory>

namespace zelto {

// The program's log, by part: the players, the camera catalogue, the settings and data files, the
// program as a whole, the capture window and the help window.
// Warnings and errors are on; MessageLog writes them out.
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcCapture)
Q_DECLARE_LOGGING_CATEGORY(lcHelp)

// Every failure the user is shown (a message box, a status text) goes to the log here, once,
// as the user reads it.
void logFailure(const QLoggingCategory& category, const QString& sText);

} // namespace zelto

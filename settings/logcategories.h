#pragma once

#include <QLoggingCategory>

namespace zelto {

// The program's log, by part: the players, the camera catalogue, the settings and data files.
// Warnings and errors are on; MessageLog writes them out.
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

} // namespace zelto

#include "settings/logcategories.h"

namespace zelto {

Q_LOGGING_CATEGORY(lcPlayer, "zelto.player", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCatalogue, "zelto.catalogue", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "zelto.settings", QtInfoMsg)

} // namespace zelto

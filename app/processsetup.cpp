#include "app/processsetup.h"

#include <QApplication>
#include <QLocale>

#include <clocale>

#include "windows/skinstyler.h"

namespace zelto {

void ApplyProcessFormats()
{
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

void SetUpApplication()
{
    ApplyProcessFormats();
    QApplication::setOrganizationName(QStringLiteral("Tavo Software"));
    QApplication::setApplicationName(QStringLiteral("zelto"));
    // The title the About box shows; the window manager adds it to captions that lack it.
    QApplication::setApplicationDisplayName(QStringLiteral("ZELTO Player"));
    SkinStyler::applyBaseLook();
}

} // namespace zelto

#include "app/startup/processsetup.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <malloc.h>

#include <clocale>

#include "player/mpvbaseplayer.h"
#include "settings/logcategories.h"
#include "settings/messagelog.h"
#include "settings/uilanguage.h"
#include "widgets/skinstyler.h"
#include "widgets/svgiconengine.h"
#include "widgets/uitexts.h"

// The icon is compiled into this static library; nothing refers to its resource table, so the
// linker would drop it unless it is registered by hand.
static void registerProgramResources()
{
    static const bool bDone = [] {
        Q_INIT_RESOURCE(zelto);
        return true;
    }();
    (void)bDone;
}

namespace zelto {

void ApplyProcessFormats()
{
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

// Picture buffers of a closed camera go back to the system when freed. glibc otherwise raises its
// mmap threshold after the first large buffer is freed; from then on every picture buffer lands in
// the heaps of libmpv's short-lived threads, which keep their pages: about 1 MB for every camera
// opened and closed.
void KeepLargeBuffersOutOfTheHeaps()
{
    const int kLargeBuffer = 128 * 1024; // glibc's own starting value, now fixed
    mallopt(M_MMAP_THRESHOLD, kLargeBuffer);
}

// The engine knows no Qt: its lines enter the program's log here, from whichever thread they come.
void ConnectPlayerLog()
{
    TMPVBasePlayer::SetLogHook([](bool bError, const std::string& sLine) {
        const QString sText = QString::fromStdString(sLine);
        if (bError)
            qCCritical(lcPlayer).noquote() << sText;
        else
            qCWarning(lcPlayer).noquote() << sText;
    });
}

// Qt's own dialogs and standard buttons speak the program's language. Debian ships Qt's Bulgarian in
// its translations package; without it they stay in English, which is noted once.
void LoadQtTranslations()
{
    const QString sFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_bg"), sFolder)) {
        qCWarning(lcApp).noquote() << "Qt's Bulgarian translations were not found in" << sFolder;
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

// The program's texts are Bulgarian; an English desktop gets their English translation, built into
// the executable, and Qt's own texts as Qt writes them.
void LoadTranslations()
{
    const UiLanguage eLanguage = UiLanguageFor(QLocale::system());
    SetCurrentUiLanguage(eLanguage);
    if (eLanguage == UiLanguage::Bulgarian) {
        LoadQtTranslations();
        return;
    }
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral(":/i18n/zelto_en.qm"))) {
        qCWarning(lcApp).noquote() << "the English translation is missing from the program";
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

QIcon ProgramIcon()
{
    registerProgramResources();
    QFile file(QStringLiteral(":/zelto/program-icon.svg"));
    file.open(QIODevice::ReadOnly);
    return QIcon(new SvgIconEngine(file.readAll(), QPalette::WindowText));
}

void SetUpApplication()
{
    KeepLargeBuffersOutOfTheHeaps();
    ApplyProcessFormats();
    QApplication::setOrganizationName(QStringLiteral("Tavo Software"));
    QApplication::setApplicationName(QStringLiteral("zelto"));
    // The title the About box shows; the window manager adds it to captions that lack it.
    QApplication::setApplicationDisplayName(UiTexts::ProgramName());
    QApplication::setApplicationVersion(QStringLiteral(ZELTO_VERSION));
    // Ties the windows to the menu entry (its icon, its name in the task switcher).
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELTO_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());
    SkinStyler::applyBaseLook();
    MessageLog::install();
    ConnectPlayerLog();
    LoadTranslations();
}

} // namespace zelto

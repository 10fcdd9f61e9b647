/*
 * Tells the user why no window can open. Missing() judges by the environment alone; a display that
 * is named but dead shows up as a fatal Qt message, which the handler installed between
 * WatchConstruction() and EndWatch() turns into an exit.
 */
#include "app/startup/displaycheck.h"

#include <QtGlobal>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace zelto {

namespace {

QtMessageHandler g_pPrevious = nullptr;

std::string envOrEmpty(const char* sName)
{
    const char* sValue = std::getenv(sName);
    return sValue ? std::string(sValue) : std::string();
}

// The platform Qt will try first: QT_QPA_PLATFORM is a list ("wayland;xcb"), each with options after ':'.
std::string firstPlatform()
{
    const std::string sList = envOrEmpty("QT_QPA_PLATFORM");
    return sList.substr(0, sList.find_first_of(";:"));
}

// An empty name counts, since Qt then chooses the platform itself; rfind at 0 is a prefix test, so
// "wayland-egl" matches too.
bool needsWindowSystem(const std::string& sPlatform)
{
    return sPlatform.empty() || sPlatform == "xcb" || sPlatform.rfind("wayland", 0) == 0;
}

void endOnFatal(QtMsgType eType, const QMessageLogContext& context, const QString& sText)
{
    if (eType != QtFatalMsg) {
        if (g_pPrevious)
            g_pPrevious(eType, context, sText);
        return;
    }
    const std::string sDisplay = envOrEmpty("DISPLAY");
    std::cerr << "zelto: no display was found: the display \""
              << (sDisplay.empty() ? envOrEmpty("WAYLAND_DISPLAY") : sDisplay) << "\" cannot be opened\n";
    std::cerr.flush();
    ::_exit(DisplayCheck::kNoDisplayExit); // Qt's own end would abort
}

} // namespace

std::string DisplayCheck::Missing()
{
    if (!needsWindowSystem(firstPlatform()) || !envOrEmpty("DISPLAY").empty() || !envOrEmpty("WAYLAND_DISPLAY").empty())
        return {};
    return "no display was found: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

// Calls must not nest: a second one would save endOnFatal as its own predecessor, and the next
// warning would recurse without end.
void DisplayCheck::WatchConstruction()
{
    g_pPrevious = qInstallMessageHandler(endOnFatal);
}

void DisplayCheck::EndWatch()
{
    qInstallMessageHandler(g_pPrevious);
    g_pPrevious = nullptr;
}

} // namespace zelto

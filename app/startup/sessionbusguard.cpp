#include "app/startup/sessionbusguard.h"

#include <QAccessible>

#include <cstdlib>

#include "settings/secretkeystore.h"

namespace {

const char* const kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// A transport libdbus does not know: it refuses at once instead of launching a bus.
const char* const kNoBus = "disabled:";

// GIO's settings in memory and its files local only: its dconf settings module (loaded by GStreamer's
// network code, for the desktop's proxy settings) and its gvfs module would each reach for a bus.
void KeepGioOffTheBus()
{
    ::setenv("GSETTINGS_BACKEND", "memory", 0);
    ::setenv("GIO_USE_VFS", "local", 0);
}

} // namespace

TSessionBusGuard::TSessionBusGuard()
{
    if (zelto::SecretKeyStore::sessionBusConfigured())
        return;
    KeepGioOffTheBus();
    m_bSet = ::setenv(kAddressVariable, kNoBus, 1) == 0;
}

TSessionBusGuard::~TSessionBusGuard()
{
    if (m_bSet)
        ::unsetenv(kAddressVariable);
}

void TSessionBusGuard::Settle()
{
    if (!m_bSet)
        return;
    // The bridge is made on first use and keeps the (failed) session connection it got then.
    QAccessible::isActive();
    ::unsetenv(kAddressVariable);
    m_bSet = false;
}

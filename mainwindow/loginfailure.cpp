#include "mainwindow/loginfailure.h"

#include "live/connectionstate.h"

bool IsLoginFailure(const QString& sMsg)
{
    return TConnectionState::ReasonOf(sMsg) == TConnectionState::crLogin;
}

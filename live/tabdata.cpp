/*
 * Frees a tab's player after the connection and the recording, which work on it; the destructor
 * takes the same path.
 */
#include "live/tabdata.h"

#include "live/connectionstate.h"
#include "live/recording.h"
#include "player/mpvbaseplayer.h"

TTabData::TTabData(const QString& sFilename, const QString& sTitle) : Filename(sFilename), Title(sTitle)
{
}

TTabData::~TTabData()
{
    FreePlayer();
}

void TTabData::FreePlayer()
{
    Connection.reset();
    Recording.reset();
    // A second call finds no player and ends here.
    if (!Player)
        return;
    Player->Stop();
    Player.reset();
}

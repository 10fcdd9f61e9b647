#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class TMPVBasePlayer;

// What a playback tab carries. It owns the tab's player.
class TTabData {
public:
    TTabData(const QString& sFilename, const QString& sTitle);
    ~TTabData(); // stops and frees the player first

    QString Filename;                       // the address the player last opened
    std::unique_ptr<TMPVBasePlayer> Player; // may be none
    QString Title;
    QString DefaultAspect;                  // empty until the picture-shape probe has run
    // Never reused within the run, unlike an address: queued player notices find their tab by it.
    std::uint64_t PlayerId = 0;

    // Stop, then free (which joins the player's event thread).
    void FreePlayer();
};

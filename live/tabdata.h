#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class TConnectionState;
class TMPVBasePlayer;
class TRecording;

// What a playback tab carries. It owns the tab's player.
class TTabData {
public:
    TTabData(const QString& sFilename, const QString& sTitle);
    ~TTabData(); // stops and frees the player first

    QString Filename;                       // the address the player last opened
    std::unique_ptr<TMPVBasePlayer> Player; // may be none
    // Opens the player's addresses and, for a camera, watches and reconnects it; goes first.
    std::unique_ptr<TConnectionState> Connection;
    QString Title;
    QString DefaultAspect; // empty until the picture-shape probe has run
    QString ChosenAspect;  // the aspect menu's caption chosen for this tab; empty while the default is in force
    QString FileFailure;   // why the local file cannot be played, as shown; empty while nothing failed
    // What the player records; goes before the player.
    std::unique_ptr<TRecording> Recording;
    // Never reused within the run, unlike an address: queued player notices find their tab by it.
    std::uint64_t PlayerId = 0;

    // Stop, then free (which joins the player's event thread).
    void FreePlayer();
};

#pragma once

// Without a session bus, Qt's accessibility bridge asks libdbus for one, and libdbus launches a
// dbus-daemon of its own that outlives the program. Made before the application object, this
// points libdbus at no bus for as long as the bridge makes its one try; Settle() then puts the
// environment back as it was. GIO, which would launch one the same way at the first stream GStreamer
// receives (its dconf settings module), is kept off the bus for the whole run, and so are the
// programs started from it: GSETTINGS_BACKEND=memory and GIO_USE_VFS=local, unless the user set
// them. With a session bus set, it does nothing.
class TSessionBusGuard {
public:
    TSessionBusGuard();
    ~TSessionBusGuard();
    TSessionBusGuard(const TSessionBusGuard&) = delete;
    TSessionBusGuard& operator=(const TSessionBusGuard&) = delete;

    // Once the application object exists.
    void Settle();

private:
    bool m_bSet = false;
};

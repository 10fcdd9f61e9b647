#pragma once

// Xlib keeps process-wide state that libmpv's X11 video output, one per player, treats as its own:
//  - the error handler: each output sets its own as it starts and puts Xlib's default back as it
//    ends. The default ends the process at the next X error on any connection, and libmpv's own
//    writes to the log of whichever output set it last, which may be ending on another thread.
//    Here every handler set from libmpv, and the default, is replaced by one that passes the error
//    over.
//  - the input methods: each output opens one as it starts and closes it as it ends, and opening
//    one reads the locale's compose table through Xlib's locale code, which is not safe to run on
//    several threads at once. Sixteen panes starting together aborted the process in Xlib now and
//    then, always with other outputs' threads inside it. Here they open and close one at a time.
//  - the end of a connection: when the X server goes away, Xlib's handler (and Qt's, which calls
//    it) ends the process from whichever thread meets the break, libmpv's outputs' threads among
//    them, while the others run on. Here a broken connection ends nothing, on every connection
//    opened, and its later calls fail at once; the program ends in order on its main thread.
//  - libXext's list of the connections that take X extensions through it: each output's connection
//    goes on it as it starts, and the list is freed, without a lock, as the last one closes, while
//    another output's thread may be adding its own to it. Here a connection of the guard's own stays
//    on the list for the life of the process, so the list is never freed.
// All but the last are done by defining the Xlib functions in the program, which every library finds
// before libX11's own.
class TXlibGuard {
public:
    // Sets the passing error handler now and keeps libXext's list; before the first player.
    static void Install();
    // X errors passed over since the process started.
    static long PassedOver();
};

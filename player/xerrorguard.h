#pragma once

// Xlib has one error handler for the whole process, yet each of libmpv's X11 video outputs sets its
// own as it starts and puts back Xlib's default as it ends. The default ends the process at the next
// X error on any connection, and libmpv's own writes to the log of the output that set it last, which
// may be ending on another thread. With many players starting and ending side by side, either takes
// the program down. Here every handler libmpv or anyone sets to the default is replaced by one that
// passes the error over.
class TXErrorGuard {
public:
    // Sets the passing handler now; libmpv's later ones are replaced as they come.
    static void Install();
    // X errors passed over since the process started.
    static long PassedOver();
};

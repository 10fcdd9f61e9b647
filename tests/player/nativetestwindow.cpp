/*
 * Stands in for the program's video panel with a bare Xlib window, so that a player can be
 * embedded and watched from outside. The window lives on a connection of its own, whose event
 * queue holds just what the window itself receives. A test sends pointer events to the innermost
 * child, then counts those that came back up. Without a display the window id stays 0 and the
 * methods return -1, false or empty counts.
 */
#include "tests/player/nativetestwindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

NativeTestWindow::NativeTestWindow(int nWidth, int nHeight) : m_pDisplay(XOpenDisplay(nullptr))
{
    if (!m_pDisplay) {
        return;
    }
    const int nScreen = DefaultScreen(m_pDisplay);
    m_nWindow = XCreateSimpleWindow(m_pDisplay, RootWindow(m_pDisplay, nScreen), 0, 0, nWidth, nHeight, 0,
        BlackPixel(m_pDisplay, nScreen), BlackPixel(m_pDisplay, nScreen));
    // X passes a pointer event up from a child only if the child doesn't select it, so receiving
    // one here shows that the child let it through.
    XSelectInput(m_pDisplay, m_nWindow, PointerMotionMask | ButtonPressMask);
    XMapWindow(m_pDisplay, m_nWindow);
    // The server must have created the window before a player uses its id over another connection.
    XSync(m_pDisplay, False);
}

NativeTestWindow::~NativeTestWindow()
{
    if (!m_pDisplay) {
        return;
    }
    if (m_nWindow) {
        XDestroyWindow(m_pDisplay, m_nWindow);
    }
    XCloseDisplay(m_pDisplay);
}

namespace {

// Gives -1 when the window has no usable process id, which matches no real process.
long WindowPid(Display* pDisplay, Window nWindow)
{
    const Atom nPidAtom = XInternAtom(pDisplay, "_NET_WM_PID", True);
    if (nPidAtom == None) {
        return -1;
    }
    Atom nType = None;
    int nFormat = 0;
    unsigned long nItems = 0;
    unsigned long nAfter = 0;
    unsigned char* pData = nullptr;
    long nPid = -1;
    if (XGetWindowProperty(pDisplay, nWindow, nPidAtom, 0, 1, False, XA_CARDINAL, &nType, &nFormat, &nItems, &nAfter,
            &pData) == Success &&
        pData && nItems == 1 && nFormat == 32) {
        // Xlib returns items of format 32 as an array of long, even where a long has 64 bits.
        nPid = *reinterpret_cast<long*>(pData);
    }
    if (pData) {
        XFree(pData);
    }
    return nPid;
}

} // namespace

int NativeTestWindow::foreignTopLevelCount() const
{
    if (!m_pDisplay) {
        return -1;
    }
    XSync(m_pDisplay, False);
    Window nRoot = 0;
    Window nParent = 0;
    Window* pChildren = nullptr;
    unsigned int nCount = 0;
    if (!XQueryTree(m_pDisplay, DefaultRootWindow(m_pDisplay), &nRoot, &nParent, &pChildren, &nCount)) {
        return -1;
    }
    int nForeign = 0;
    for (unsigned int i = 0; i < nCount; ++i) {
        XWindowAttributes cAttr;
        // The attributes are fetched before map_state is read, and a window that vanished since
        // the query is skipped.
        if (pChildren[i] != m_nWindow && XGetWindowAttributes(m_pDisplay, pChildren[i], &cAttr) &&
            cAttr.map_state == IsViewable && WindowPid(m_pDisplay, pChildren[i]) == getpid()) {
            ++nForeign;
        }
    }
    if (pChildren) {
        XFree(pChildren);
    }
    return nForeign;
}

NativeTestWindow::PointerEvents NativeTestWindow::takePointerEvents()
{
    PointerEvents cEvents;
    if (!m_pDisplay) {
        return cEvents;
    }
    // Brings events the server has already sent into the local queue, since the check below
    // doesn't wait.
    XSync(m_pDisplay, False);
    XEvent cEvent;
    // Only the panel selects pointer events on this connection. A sent event
    // keeps the window it was sent to, even when it was passed up to the panel.
    while (XCheckMaskEvent(m_pDisplay, PointerMotionMask | ButtonPressMask, &cEvent)) {
        if (cEvent.type == MotionNotify) {
            ++cEvents.nMotions;
        } else if (cEvent.type == ButtonPress) {
            ++cEvents.nPresses;
        }
    }
    return cEvents;
}

bool NativeTestWindow::sendPointerEventsToChild()
{
    if (!m_pDisplay) {
        return false;
    }
    XWindowAttributes cAttr;
    XGetWindowAttributes(m_pDisplay, m_nWindow, &cAttr);
    // Walk down from the panel to the innermost window under its centre.
    Window nTarget = m_nWindow;
    // A 640 by 360 panel starts at 320, 180. A child placed at 20, 10 turns that into 300, 170 in
    // its own coordinates.
    int nX = cAttr.width / 2;
    int nY = cAttr.height / 2;
    for (;;) {
        Window nChild = 0;
        int nChildX = 0;
        int nChildY = 0;
        // Translating a window to itself leaves the point alone but names the child under it; no
        // child ends the walk.
        if (!XTranslateCoordinates(m_pDisplay, nTarget, nTarget, nX, nY, &nChildX, &nChildY, &nChild) || !nChild) {
            break;
        }
        Window nIgnored = 0;
        XTranslateCoordinates(m_pDisplay, nTarget, nChild, nX, nY, &nChildX, &nChildY, &nIgnored);
        nTarget = nChild;
        nX = nChildX;
        nY = nChildY;
    }
    if (nTarget == m_nWindow) {
        return false;
    }
    XEvent cMove{};
    cMove.xmotion.type = MotionNotify;
    cMove.xmotion.window = nTarget;
    cMove.xmotion.root = DefaultRootWindow(m_pDisplay);
    cMove.xmotion.x = nX;
    cMove.xmotion.y = nY;
    cMove.xmotion.same_screen = True;
    // True lets the event rise to the nearest ancestor that selects it when the target doesn't.
    XSendEvent(m_pDisplay, nTarget, True, PointerMotionMask, &cMove);
    // Two presses make the double-click, so a child that passes everything up yields one motion
    // and two presses.
    for (int i = 0; i < 2; ++i) {
        XEvent cClick{};
        cClick.xbutton.type = ButtonPress;
        cClick.xbutton.window = nTarget;
        cClick.xbutton.root = DefaultRootWindow(m_pDisplay);
        cClick.xbutton.button = Button1;
        cClick.xbutton.x = nX;
        cClick.xbutton.y = nY;
        cClick.xbutton.same_screen = True;
        XSendEvent(m_pDisplay, nTarget, True, ButtonPressMask, &cClick);
    }
    XSync(m_pDisplay, False);
    return true;
}

void CauseXError()
{
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return;
    const Window nGone = XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(pDisplay, nGone);
    XMapWindow(pDisplay, nGone);
    // Waits for the error to arrive before the connection closes. Xlib's default handler ends the
    // process, so a caller that wants to go on needs its own.
    XSync(pDisplay, False);
    XCloseDisplay(pDisplay);
}

#include "tests/player/nativetestwindow.h"

#include <X11/Xlib.h>

NativeTestWindow::NativeTestWindow(int nWidth, int nHeight) : m_pDisplay(XOpenDisplay(nullptr))
{
    if (!m_pDisplay) {
        return;
    }
    const int nScreen = DefaultScreen(m_pDisplay);
    m_nWindow = XCreateSimpleWindow(m_pDisplay, RootWindow(m_pDisplay, nScreen), 0, 0, nWidth, nHeight, 0,
                                    BlackPixel(m_pDisplay, nScreen), BlackPixel(m_pDisplay, nScreen));
    XMapWindow(m_pDisplay, m_nWindow);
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

int NativeTestWindow::mappedTopLevelCount() const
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
    int nMapped = 0;
    for (unsigned int i = 0; i < nCount; ++i) {
        XWindowAttributes cAttr;
        if (XGetWindowAttributes(m_pDisplay, pChildren[i], &cAttr) && cAttr.map_state == IsViewable) {
            ++nMapped;
        }
    }
    if (pChildren) {
        XFree(pChildren);
    }
    return nMapped;
}

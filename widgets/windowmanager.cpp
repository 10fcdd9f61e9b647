#include "widgets/windowmanager.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct TFreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using TReply = std::unique_ptr<T, TFreeReply>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* sName)
{
    // Only an atom some client made: one nobody made is on no window.
    const TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(sName)), sName), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The values of window's property, when it is a list of 32-bit values of that type.
std::vector<uint32_t> Values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    if (property == XCB_ATOM_NONE)
        return {};
    const TReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

xcb_window_t RootOf(xcb_connection_t* connection, const QWidget* window)
{
    if (const WId id = window->internalWinId()) {
        const TReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, static_cast<xcb_window_t>(id)), nullptr));
        if (tree)
            return tree->root;
    }
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The window a running window manager names on the root; a window manager that ended leaves the
// name behind, on a window that no longer names itself.
bool WindowManagerRuns(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> named = Values(connection, root, check, XCB_ATOM_WINDOW);
    return !named.empty() && Values(connection, named.front(), check, XCB_ATOM_WINDOW) == named;
}

} // namespace

bool TWindowManager::PutsFullScreen(const QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return true;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = RootOf(connection, window);
    if (!WindowManagerRuns(connection, root))
        return false;
    const xcb_atom_t fullScreen = Atom(connection, "_NET_WM_STATE_FULLSCREEN");
    const std::vector<uint32_t> supported = Values(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return fullScreen != XCB_ATOM_NONE && std::find(supported.begin(), supported.end(), fullScreen) != supported.end();
}

// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "x11closerequest.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QWindow>
#endif

namespace ui {

#if QT_CONFIG(xcb)
namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    // Waits for the server's answer. The false argument has the server create the atom if it does
    // not exist yet. The reply is allocated by xcb and must be freed here; on failure it is null,
    // which gives XCB_ATOM_NONE.
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// QObject is a base so that the application can own the filter as its child.
class X11CloseRequestFilter final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    X11CloseRequestFilter(xcb_connection_t* connection, QObject* parent)
        : QObject(parent)
        , wmProtocols_(internAtom(connection, "WM_PROTOCOLS"))
        , wmDeleteWindow_(internAtom(connection, "WM_DELETE_WINDOW")) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, as a window manager's request is.
        // Masking it turns 161 into 33, which is XCB_CLIENT_MESSAGE.
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // WM_PROTOCOLS carries other messages too, so the first data word must name the close
        // request; the rest go on to the toolkit.
        if (request->format != 32 || request->type != wmProtocols_ ||
            request->data.data32[0] != wmDeleteWindow_)
            return false;
        // Without a modal window the toolkit closes the window itself, and the modal window's
        // own close request goes its usual way.
        const QWindow* modal = QGuiApplication::modalWindow();
        if (!modal)
            return false;
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow* window : windows) {
            // handle() is tested first because winId() would create a native window for one that
            // has none. The window is also the context of the queued call, so the call is dropped
            // if the window is destroyed before it runs.
            if (window != modal && window->handle() && window->winId() == request->window) {
                // From the event loop, not from within the toolkit's handling of this event.
                QMetaObject::invokeMethod(
                    window, [window] { window->close(); }, Qt::QueuedConnection);
                // Stops the toolkit from handling this event as well.
                return true;
            }
        }
        return false;
    }

private:
    xcb_atom_t wmProtocols_;
    xcb_atom_t wmDeleteWindow_;
};

} // namespace
#endif

void installX11CloseRequestFilter(QGuiApplication& app) {
#if QT_CONFIG(xcb)
    // The interface is null when the program does not run on X11, and then no filter is installed.
    if (auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>())
        app.installNativeEventFilter(new X11CloseRequestFilter(x11->connection(), &app));
#else
    Q_UNUSED(app);
#endif
}

} // namespace ui

#if QT_CONFIG(xcb)
#include "x11closerequest.moc"
#endif

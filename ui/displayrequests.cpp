/*
 * Flushes the XCB output buffer of Qt's own X11 connection.
 */
#include "displayrequests.h"

#include <xcb/xcb.h>

#include <QGuiApplication>

namespace ui {

bool SendQueuedDisplayRequests() {
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // xcb_flush gives zero or less on failure, hence false.
    return xcb_flush(connection) > 0;
}

} // namespace ui

// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's one use of the toolkit's private API: the queue of the window system's events is
// the one place that sees a close request for a blocked window on every platform, and only the
// private QWindowSystemEventHandler reaches it. The Debian package therefore depends on the exact
// Qt it was built with (dpkg-shlibdeps adds that from the symbols used here).

#include "closerequest.h"

#include <private/qwindow_p.h>

#include <QWindow>
#include <qpa/qwindowsysteminterface_p.h>

namespace platform {
namespace {

class CloseRequestHandler final : public QWindowSystemEventHandler {
public:
    CloseRequestHandler() = default;
    Q_DISABLE_COPY_MOVE(CloseRequestHandler)

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override {
        if (event->type == QWindowSystemInterfacePrivate::Close) {
            QWindow* window =
                static_cast<QWindowSystemInterfacePrivate::CloseEvent*>(event)->window;
            // The toolkit lets through a blocked window's close request only while the window
            // closes itself (QWindow::close()): that one, and every request for a window that no
            // modal window blocks, goes its usual way.
            const QWindowPrivate* state = window ? QWindowPrivate::get(window) : nullptr;
            if (state && state->blockedByModalWindow && !state->inClose) {
                event->eventAccepted = window->close();
                return true;
            }
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }
};

} // namespace

void installCloseRequestHandler() {
    static CloseRequestHandler handler; // lives as long as the program
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&handler);
}

} // namespace platform

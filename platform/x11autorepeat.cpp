// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "x11autorepeat.h"

#include "heldkeys.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <bitset>
#include <cstdlib>
#include <xcb/xcb.h>
// The XKB header names a member "explicit", a keyword of C++; the toolkit includes it the same way.
// Clang warns of a macro that hides a keyword, so that warning is off for these lines alone.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#ifdef __clang__
#pragma clang diagnostic pop
#endif

#include <QAbstractNativeEventFilter>
#endif

namespace platform {

#if QT_CONFIG(xcb)
namespace {

// Asks the server to send no release while a key is held; returns whether it agreed.
bool askForDetectableAutoRepeat(xcb_connection_t* connection) {
    // XKB requests need the extension in use on the connection; the toolkit has put it in use,
    // and asking again does no harm.
    auto* use = xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr);
    const bool supported = use && use->supported;
    std::free(use);
    if (!supported)
        return false;
    constexpr std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    auto* flags = xcb_xkb_per_client_flags_reply(
        connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
        nullptr);
    const bool granted = flags && (flags->value & flag);
    std::free(flags);
    return granted;
}

class X11AutoRepeatFilter final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    X11AutoRepeatFilter(xcb_connection_t* connection, QObject* parent)
        : QObject(parent)
        , connection_(connection)
        , keys_(askForDetectableAutoRepeat(connection)) {
        readHeldKeys();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & ~0x80) {
        case XCB_KEY_PRESS: {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            return keys_.press(press->detail, press->time); // a repeat never reaches the toolkit
        }
        case XCB_KEY_RELEASE: {
            const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event);
            keys_.release(release->detail, release->time);
            return false;
        }
        case XCB_FOCUS_IN:
            // Keys may have gone down or come up while another program had the focus.
            readHeldKeys();
            return false;
        default:
            return false;
        }
    }

private:
    void readHeldKeys() {
        auto* keymap = xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr);
        if (!keymap)
            return;
        std::bitset<256> down;
        for (std::size_t code = 0; code < down.size(); ++code)
            down[code] = keymap->keys[code / 8] & (1u << (code % 8));
        std::free(keymap);
        keys_.setDown(down);
    }

    xcb_connection_t* connection_;
    HeldKeys keys_;
};

} // namespace
#endif

void installX11AutoRepeatFilter(QGuiApplication& app) {
#if QT_CONFIG(xcb)
    if (auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>())
        app.installNativeEventFilter(new X11AutoRepeatFilter(x11->connection(), &app));
#else
    Q_UNUSED(app);
#endif
}

} // namespace platform

#if QT_CONFIG(xcb)
#include "x11autorepeat.moc"
#endif

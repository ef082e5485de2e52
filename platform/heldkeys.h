// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

namespace platform {

// Tells which of the X server's key presses are repeats of a key held down, from the key events
// alone (x11autorepeat.cpp drops them; kept apart from it so that the decision is tested without an
// X server). Keys are named by keycode, times are the server's timestamps in milliseconds.
//
// With detectable auto-repeat the server sends a held key as a run of presses and one release: a
// press of a key that is already down is a repeat. A server that refuses it sends each repeat as a
// release and a press with the same time: a press at the time of the release before it is a
// repeat. Keys can go down or come up while another window has the focus, unseen here; whoever
// feeds the events gives the keys that are down whenever the window gains the focus.
class HeldKeys {
public:
    explicit HeldKeys(bool detectableAutoRepeat)
        : detectable_(detectableAutoRepeat) {}

    // A key went down. Returns whether the press is a repeat.
    bool press(std::uint8_t keycode, std::uint32_t time);

    // A key came up.
    void release(std::uint8_t keycode, std::uint32_t time);

    // The keys that are down now, by keycode, as the server's keymap says.
    void setDown(const std::bitset<256>& down) { down_ = down; }

private:
    bool detectable_;
    std::bitset<256> down_;
    std::array<std::optional<std::uint32_t>, 256> lastRelease_;
};

} // namespace platform

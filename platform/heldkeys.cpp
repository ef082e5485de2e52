// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "heldkeys.h"

namespace platform {

bool HeldKeys::press(std::uint8_t keycode, std::uint32_t time) {
    const bool repeat = detectable_ ? down_[keycode] : lastRelease_[keycode] == time;
    down_[keycode] = true;
    return repeat;
}

void HeldKeys::release(std::uint8_t keycode, std::uint32_t time) {
    down_[keycode] = false;
    lastRelease_[keycode] = time;
}

} // namespace platform

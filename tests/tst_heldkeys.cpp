// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Which key presses of the X server are repeats of a held key: the decision the X11 filter acts
// on, fed with the key events the server sends with and without detectable auto-repeat.
//
// GoogleTest registers each test through an object made before main(), which clazy's check of
// non-POD statics would report at every TEST; a test program's start-up is not worth that check.
// clazy:excludeall=non-pod-global-static
#include "platform/heldkeys.h"

#include <bitset>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t kReturn = 36; // keycodes of the usual keymap
constexpr std::uint8_t kOne = 10;

enum class Kind { Press, Release, FocusIn };

struct Event {
    Kind kind;
    std::uint8_t key = 0; // FocusIn: the one key that is down then, 0 for none
    std::uint32_t time = 0;
    bool repeat = false; // Press: whether it must be taken for a repeat
};

Event press(std::uint8_t key, std::uint32_t time, bool repeat) {
    return {Kind::Press, key, time, repeat};
}
Event release(std::uint8_t key, std::uint32_t time) {
    return {Kind::Release, key, time};
}
Event focusIn(std::uint8_t keyDown) {
    return {Kind::FocusIn, keyDown};
}

struct Case {
    const char* name;
    bool detectable;
    std::vector<Event> events;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case kCases[] = {
    // The server sends a held key as presses without releases between them.
    {"DetectableHeldKeyActsOnce",
     true,
     {press(kReturn, 100, false), press(kReturn, 760, true), press(kReturn, 800, true),
      release(kReturn, 900), press(kReturn, 1000, false)}},
    {"DetectableKeysAreToldApart",
     true,
     {press(kReturn, 100, false), press(kOne, 150, false), press(kReturn, 760, true),
      release(kOne, 800), press(kOne, 850, false)}},
    // Enter held from another window, or from the last answer of a game: its repeats do nothing.
    {"DetectableKeyDownWhenTheFocusComesIsHeld",
     true,
     {focusIn(kReturn), press(kReturn, 700, true), release(kReturn, 900),
      press(kReturn, 1000, false)}},
    // Let go while another window had the focus: the next press acts.
    {"DetectableKeyLetGoElsewhereActsAgain",
     true,
     {press(kReturn, 100, false), focusIn(0), press(kReturn, 5000, false)}},
    // A server without detectable auto-repeat sends each repeat as a release and a press at the
    // same time.
    {"FallbackPressAtItsReleaseTimeIsARepeat",
     false,
     {press(kReturn, 100, false), release(kReturn, 760), press(kReturn, 760, true),
      release(kReturn, 800), press(kReturn, 800, true), release(kReturn, 900),
      press(kReturn, 1000, false)}},
    {"FallbackFirstPressActsAtAnyTime", false, {press(kReturn, 0, false)}},
    {"FallbackAnotherKeysReleaseDoesNotCount",
     false,
     {press(kOne, 100, false), release(kOne, 500), press(kReturn, 500, false)}},
    // Held from before the focus came, the key's first events here are a repeat's.
    {"FallbackKeyDownWhenTheFocusComesIsHeld",
     false,
     {focusIn(kReturn), release(kReturn, 700), press(kReturn, 700, true), release(kReturn, 900),
      press(kReturn, 1000, false)}},
};

class HeldKeysDecide : public testing::TestWithParam<Case> {};

TEST_P(HeldKeysDecide, RepeatsOfHeldKeysOnly) {
    const Case& c = GetParam();
    platform::HeldKeys keys(c.detectable);
    for (std::size_t i = 0; i < c.events.size(); ++i) {
        const Event& e = c.events[i];
        switch (e.kind) {
        case Kind::Press:
            EXPECT_EQ(keys.press(e.key, e.time), e.repeat)
                << "event " << i << ": press of " << int(e.key) << " at " << e.time;
            break;
        case Kind::Release:
            keys.release(e.key, e.time);
            break;
        case Kind::FocusIn: {
            std::bitset<256> down;
            if (e.key)
                down.set(e.key);
            keys.setDown(down);
            break;
        }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Events, HeldKeysDecide, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

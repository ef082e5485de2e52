#pragma once

namespace ui {

// Hands the display server every request the program has queued for it so far. On X11 the
// toolkit collects requests until it next needs a reply or hands over a frame; a request sent
// sooner is carried out while the program goes on with its own work. Returns whether there was a
// display connection to send them on (there is none on other platforms).
bool SendQueuedDisplayRequests();

} // namespace ui

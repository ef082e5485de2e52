#pragma once

namespace ui {

// Makes a small font configuration of the program's own, built in memory, the current one: only
// the faces the window draws with, and the rules of the system's configuration that bear on them.
// It is used only where those faces are installed where Debian puts them and nothing about fonts
// has been configured beyond Debian's defaults, so text is drawn exactly as with the system's
// configuration, which is left to load itself otherwise. Returns whether it is in use. Call
// before the application object is created.
bool UseOwnFontConfiguration();

// The window asks for "MS Sans Serif" and "Times New Roman". Where those are not installed, their
// metric-compatible free equivalents stand in: Liberation Sans and Liberation Serif.
void InstallFontSubstitutes();

} // namespace ui

#pragma once

// What Qt reads from the environment at start, set before the application object exists.
namespace QtEnvironment {

// Keeps Qt's own scaling out of the layout's way and prefers X11 to Wayland, unless the user
// has chosen either himself; keeps the game reachable by a screen reader started later;
// leaves Qt's Wayland window decoration and input methods out; leaves out a session bus that
// does not answer, or that libdbus could only try, and fail, to start.
void prepare();

// Whether QT_QPA_PLATFORM was set by prepare() rather than by the user.
bool platformChosenHere();

// Whether prepare() turned Qt's own Wayland window decoration off, for the layer's frame.
bool windowDecorationLeftOut();

// Whether a window can be opened: a display, or a Qt platform chosen in the environment.
bool displayAvailable();

} // namespace QtEnvironment

#pragma once

// While Qt opens its window system, its messages wait here: if it fails, Qt would print
// several lines and abort; the player gets one line and exit code 1 instead.
namespace HeldMessages {

void holdWhileOpening();

// Once a window system is open, what Qt said of one it tried before (X11 before Wayland) is
// no longer news; the rest is printed.
void release();

} // namespace HeldMessages

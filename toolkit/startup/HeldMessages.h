#pragma once

// While Qt opens its window system and the first window, its messages wait here: if either
// fails, Qt would print several lines and abort; the player gets one line and exit code 1.
namespace HeldMessages {

void holdWhileOpening();

// Once a window system is open, what Qt said of one it tried before (X11 before Wayland) is
// no longer news; the rest is printed.
void release();

} // namespace HeldMessages

#pragma once

class QEvent;
class QObject;

// A key that the screen reader takes for itself never reaches the program.
//
// Qt's own bridge shows each key to the screen reader (through the accessibility registry) and
// waits 100 ms for the answer; when the answer is later, Qt delivers the key anyway, so under
// load Orca's "where am I" (keypad Enter) pressed the focused button. Here every key from the
// window system is held and shown to the registry first, and delivered, in order, only when
// the answer says that nobody took it, or when the registry itself does not answer at all.
// The registry gives up on a reader after 3 s and then answers for it; while it may, keypad
// keys are held back (see ScreenReaderKeys.cpp).
namespace ScreenReaderKeys {
// Called for every event before anything else sees it (from the application's notify).
// Returns true for a key it holds: that event goes no further.
bool holds(QObject* receiver, QEvent* event);
} // namespace ScreenReaderKeys

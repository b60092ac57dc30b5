#pragma once

class QString;
class QWidget;

// What Qt does not tell an X11 window manager by itself. Each call creates the native window
// if need be and must come before the window is first shown; on other window systems it does
// nothing.
namespace X11Hints {

// Keeps a secondary window, such as the error box, off the taskbar.
void leaveOffTheTaskbar(QWidget& window);

// The window can be moved and closed, nothing else: Qt always adds resizing to the window
// functions it announces, even for a window of fixed size.
void offerOnlyMoveAndClose(QWidget& window);

// The name taskbars show, in both the old and the new property.
void setIconName(QWidget& window, const QString& name);

} // namespace X11Hints

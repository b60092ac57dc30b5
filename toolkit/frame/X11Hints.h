#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

class QString;
class QWidget;

// What Qt does not tell an X11 window manager by itself. Each call creates the native window
// if need be and must come before the window is first shown; on other window systems it does
// nothing.
namespace X11Hints {

// Keeps a secondary window, such as the error box, off the taskbar.
void leaveOffTheTaskbar(QWidget& window);

// The window can be moved and closed, nothing else: Qt always adds resizing to the window
// functions it announces, even for a window of fixed size. Its title bar has no menu button.
void offerOnlyMoveAndClose(QWidget& window);

// The name taskbars show, in both the old and the new property.
void setIconName(QWidget& window, const QString& name);

// Keeps Qt, and so what screen readers are told, aware of where the window manager put the
// window when it first shows: icewm places a box elsewhere than Qt asked without the synthetic
// ConfigureNotify a window manager owes its client, and Qt keeps the place it asked for.
void learnPlacement(QWidget& window);

// While it lives, a request from the window manager to close the window (its close box,
// Alt+F4, a taskbar menu) runs whenAsked, also while a modal box blocks the window: Qt itself
// drops such requests until the box is gone.
class CloseRequestWatch : public QAbstractNativeEventFilter {
public:
    CloseRequestWatch(QWidget& window, std::function<void()> whenAsked);
    ~CloseRequestWatch() override;
    CloseRequestWatch(const CloseRequestWatch&) = delete;
    CloseRequestWatch& operator=(const CloseRequestWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::uint32_t window_ = 0;
    std::uint32_t protocols_ = 0;
    std::uint32_t deleteWindow_ = 0;
    std::function<void()> whenAsked_;
};

} // namespace X11Hints

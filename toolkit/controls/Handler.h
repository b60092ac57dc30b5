#pragma once

#include <functional>

class QWidget;

// Runs the body of an event handler. An exception ends the body where it stands and its
// message is shown in the error box over `owner`'s window; none leaves this call, because Qt
// does not allow an exception to unwind through its signal code that called the handler.
void runHandler(QWidget* owner, const std::function<void()>& body) noexcept;

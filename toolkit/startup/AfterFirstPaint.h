#pragma once

#include <functional>

class QWidget;

// Runs work that can wait (listening for changes of the regional settings) once the window has
// been painted for the first time, so it does not delay the first picture.
void afterFirstPaint(QWidget& window, std::function<void()> work);

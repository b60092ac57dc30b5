#pragma once

#include <functional>

// The system beep, behind a hook so tests can hear it.
void systemBeep();
void setBeepForTesting(std::function<void()> beep);

/*
 * Routes the beep through a replaceable static function; while it is empty, Qt's own beep sounds.
 */
#include "desktop/SystemBeep.h"

#include <QApplication>

namespace {
std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void systemBeep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

void setBeepForTesting(std::function<void()> beep)
{
    beepHook() = std::move(beep);
}

#pragma once

#include <QStringList>

// Qt's scaling factors from the environment, where the user has turned Qt's scaling on.
namespace QtScaleFactors {

// Unsets QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS where they hold a factor outside half
// to five times (0, a negative one, 1e9: Qt then shows no window, or one a pixel wide), as
// if they had not been set; one line for the player for each.
QStringList leaveOutAbsurd();

} // namespace QtScaleFactors

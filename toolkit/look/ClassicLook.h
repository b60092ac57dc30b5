#pragma once

#include "desktop/PixelScale.h"

#include <optional>

// Qt's "Windows" style over the classic grey palette, and the 8-point "MS Sans Serif" at the
// screen's resolution, or at the one given (the offscreen platform has none to read), for the
// whole application; an implausible resolution reads as 96 dpi. Returns the pixel scale of that
// font, for the forms shown in it.
PixelScale useClassicLook(std::optional<int> dpi = std::nullopt);

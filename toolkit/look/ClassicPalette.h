#pragma once

#include <QPalette>

// The classic grey: face, light and dark edges, navy selection, grey disabled text.
QPalette classicPalette();

#pragma once

// The resolution the window is laid out for. With Qt's scaling off, X11 desktops publish it as
// Xft.dpi, which Qt reports as the logical dpi. It is read once: X11 has one for all screens.
int screenDpi();

// A resolution outside 48 to 480 dpi (half and five times the design's) is a broken setting,
// not a screen: a window laid out for it would be a few pixels or tens of thousands wide.
// Such a resolution reads as 96.
int usableDpi(int dpi);

#pragma once

// The resolution the window is laid out for. With Qt's scaling off, X11 desktops publish it as
// Xft.dpi, which Qt reports as the logical dpi. It is read once: X11 has one for all screens.
int screenDpi();

#pragma once

#include <QString>

// Where the window's faces are, and a font configuration that holds just them.
namespace StartupFonts {

// A file of Wine's fonts (Debian's fonts-wine), looked up in the XDG data folders, where Wine
// installs them on every distribution ("wine/fonts"); empty when it is not there.
QString wineFontFile(const QString& fileName);

// Before the application object exists: points fontconfig at a configuration of our own that
// keeps the system's rules and caches but lists only Wine's font folder and a folder of links
// to the sans serif fallback's family, so Qt's font database does not walk every installed
// font at start. A
// FONTCONFIG_FILE or FONTCONFIG_PATH the user set is left alone, and without Wine's fonts the
// system's configuration stays.
void usePrivateConfiguration();

} // namespace StartupFonts

#pragma once

#include <QString>

// Where the window's faces are, and a font configuration that holds just them.
namespace StartupFonts {

// Wine's "MS Sans Serif", the window's face.
inline constexpr auto sansSerifFile = "ms_sans_serif.ttf";

// A file of Wine's fonts (Debian's fonts-wine), looked up in the XDG data folders, where Wine
// installs them on every distribution ("wine/fonts"); empty when it is not there.
QString wineFontFile(const QString& fileName);

// Before the application object exists: makes fontconfig's current configuration the system's
// rules, folders and caches with only the faces of the sans serif fallback's family accepted,
// so Qt's font database does not walk every installed font at start. Nothing is written: the
// configuration lives in memory. A FONTCONFIG_FILE or FONTCONFIG_PATH the user set is left
// alone, and without Wine's fonts the system's configuration stays. What earlier versions
// wrote to the cache folder for this is removed first.
void usePrivateConfiguration();

} // namespace StartupFonts

#pragma once

// Earlier versions wrote a fontconfig file, trivanel/fonts.conf, and a folder of links to the
// sans serif's faces, trivanel/sans-serif, into the user's cache folder at every start.
namespace EarlierFontFiles {

// Removes them where they are exactly what those versions wrote, in a folder of the user's
// own that no one else can write, and never through a link; anything else is left as it is.
// With no absolute cache folder (HOME and XDG_CACHE_HOME unset or relative) nothing is touched.
void remove();

} // namespace EarlierFontFiles

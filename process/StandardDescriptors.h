#pragma once

// Standard input, output and error that the program was started without (">&-", "2>&-",
// "<&-") are opened on /dev/null. Otherwise the first files it opens take their numbers, and
// what it writes to standard output or error lands inside them. Called first in main(), before
// anything opens a file; false when /dev/null cannot be opened.
bool openMissingStandardDescriptors();

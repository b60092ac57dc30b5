#pragma once

#include <QString>

// The user's regional settings, kept where Qt keeps a program's locale: QLocale's default,
// which every widget without a locale of its own reads as locale(). It is the locale the
// program starts in until the system announces a new one; the application is then sent a
// QEvent::LocaleChange, with which Qt hands the new locale to every window and its controls.
namespace RegionalSettings {

// Listens on the system bus for systemd-localed's change of the system locale. A missing bus
// or service is not an error: the symbol then stays as it was read at start.
void watchForChanges();

// The locale of the numbers after the assignments ("LANG=...", "LC_NUMERIC=...") that localed
// announces, applied when its decimal symbol differs; a name that is not a locale reads as C's
// ".", as at start-up. Settings in the program's own environment (LC_ALL, LC_NUMERIC) keep
// winning.
void applyAnnouncedLocale(const QStringList& assignments);

} // namespace RegionalSettings

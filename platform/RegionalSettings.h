#pragma once

#include <QString>

// The decimal symbol of the user's regional settings. It is read from the locale the program
// starts in and again when the system announces a new locale; the application is then sent a
// QEvent::LocaleChange, which reaches every widget.
namespace RegionalSettings {

// As the locale gives it; the game turns a symbol longer than one character into ".".
QString decimalSymbol();

// The symbol a locale name ("es_ES.UTF-8", "C") gives; "." when the name is not a locale.
QString decimalSymbolOf(const QString& localeName);

// Listens on the system bus for systemd-localed's change of the system locale. A missing bus
// or service is not an error: the symbol then stays as it was read at start.
void watchForChanges();

// The symbol after the locale assignments ("LANG=...", "LC_NUMERIC=...") that localed
// announces; settings in the program's own environment (LC_ALL, LC_NUMERIC) keep winning.
void applyAnnouncedLocale(const QStringList& assignments);

} // namespace RegionalSettings

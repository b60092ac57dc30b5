#pragma once

#include <QByteArray>

// The bus screen readers listen on, asked before the application object exists. Qt's bridge
// to it waits, on the window's thread and without a limit, for a bus that accepts and stays
// silent, or for the session bus's service that names it.
namespace AccessibilityBus {

// Asks the session bus (at sessionBusSocket, empty when there is none) for the accessibility
// bus's address, or takes the one the environment gives, and asks that bus in turn, each
// within a limit. One that answers is left to Qt (given by hand in AT_SPI_BUS_ADDRESS, Qt's
// bridge would no longer follow the session bus's service); one that does not is left out for
// the run, saying so in one line on stderr.
void leaveOutWhenSilent(const QByteArray& sessionBusSocket);

} // namespace AccessibilityBus

#include "desktop/AccessibilityBus.h"

#include "desktop/BusMessage.h"
#include "desktop/BusProbe.h"

#include <chrono>
#include <cstdio>

namespace {

// As long as the session bus is given.
constexpr std::chrono::seconds answerLimit {2};

void leaveOut()
{
    // An address of a kind libdbus does not know fails at once, and Qt then looks nowhere
    // else (not at the X property that also names the bus).
    qputenv("AT_SPI_BUS_ADDRESS", "disabled:");
    std::fprintf(stderr,
        "Trivanel: el bus de accesibilidad no responde; un lector de pantalla no podrá leer "
        "el juego en esta sesión\n");
}

} // namespace

void AccessibilityBus::leaveOutWhenSilent(const QByteArray& sessionBusSocket)
{
    QByteArray address = qgetenv("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) {
        if (sessionBusSocket.isEmpty())
            return;
        // Not started for the asking: with no accessibility bus running yet, Qt waits for one
        // to appear, as it would without this.
        const auto reply = BusProbe::replyWithin(sessionBusSocket,
            BusMessage::methodCall(2, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                {}, BusMessage::AutoStart::no),
            answerLimit);
        if (!reply) {
            leaveOut();
            return;
        }
        if (reply->type != BusMessage::Type::methodReturn || reply->signature != "s")
            return;
        address = reply->arguments[0].toByteArray();
    }
    const QByteArray socket = BusProbe::socketOf(address);
    if (socket.isEmpty())
        return; // not a local bus, or not an address: left to Qt
    if (!BusProbe::answersWithin(socket, answerLimit))
        leaveOut();
}

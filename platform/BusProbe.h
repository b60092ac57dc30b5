#pragma once

#include <QByteArray>
#include <QObject>

#include <chrono>

class QSocketNotifier;
class QTimer;

// Asks a D-Bus socket, without waiting on it, whether a bus answers there, as far as the reply
// to Hello. Qt's own connect blocks until the bus has replied to Hello, so a socket that
// accepts and stays silent, or that answers only the greeting, would freeze the window.
class BusProbe : public QObject {
    Q_OBJECT
public:
    // The unix socket of a bus address ("unix:path=..." or "unix:abstract=..."), with a
    // leading NUL for an abstract one; empty for any other kind of address.
    static QByteArray socketOf(const QByteArray& address);

    // The same exchange before there is an event loop, waiting at most `limit`.
    static bool answersWithin(const QByteArray& socketName, std::chrono::milliseconds limit);

    // Starts the probe; emits answered() or refused() once, later, from the event loop. A bus
    // that has not replied to Hello within `limit` counts as refusing.
    BusProbe(const QByteArray& socketName, std::chrono::milliseconds limit, QObject* parent);
    ~BusProbe() override;

signals:
    void answered();
    void refused();

private:
    void readable();
    void finish(bool answeredHello);

    int fd_ = -1;
    QByteArray reply_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* limit_ = nullptr;
};

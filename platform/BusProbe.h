#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// Asks a D-Bus socket, without waiting on it, whether a bus answers there. Qt's own connect
// blocks until the bus greets it, so a socket that accepts and stays silent would freeze the
// window; the probe sends the first line of the greeting and reports only once an answer
// comes. A silent socket simply never reports.
class BusProbe : public QObject {
    Q_OBJECT
public:
    // The unix socket of a bus address ("unix:path=..." or "unix:abstract=..."), with a
    // leading NUL for an abstract one; empty for any other kind of address.
    static QByteArray socketOf(const QByteArray& address);

    // Starts the probe; emits answered() or refused() once, later, from the event loop.
    BusProbe(const QByteArray& socketName, QObject* parent);
    ~BusProbe() override;

signals:
    void answered();
    void refused();

private:
    void readable();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

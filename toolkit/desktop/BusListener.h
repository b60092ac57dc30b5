#pragma once

#include "desktop/BusMessage.h"

#include <QByteArray>
#include <QObject>

#include <chrono>

class QSocketNotifier;
class QTimer;

// A connection to a bus that only listens, never waiting on it: it says Hello, asks for the
// signals that match a rule, and hands on each that arrives. Qt's own connection waits for
// Hello's reply, and for some of its calls, on the thread that makes them.
class BusListener : public QObject {
    Q_OBJECT
public:
    // Emits listening() once Hello is answered within `limit`, else lost(), later, from the
    // event loop.
    BusListener(const QByteArray& socketName, const QByteArray& matchRule,
        std::chrono::milliseconds limit, QObject* parent);
    ~BusListener() override;
    BusListener(const BusListener&) = delete;
    BusListener& operator=(const BusListener&) = delete;

signals:
    void listening();
    void signalled(const BusMessage::Message& message);
    // Refused, silent past the limit, hung up, or sent what is not a message; emitted once.
    void lost();

private:
    void readable();
    void close();

    int fd_ = -1;
    bool greeted_ = false;
    bool answered_ = false;
    QByteArray arrived_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* limit_ = nullptr;
};

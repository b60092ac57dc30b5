#pragma once

#include <QByteArray>
#include <QString>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

// Listens on a Unix socket at `path` and takes one connection on a thread of its own: hands it
// to `serve`, then holds it until the other end has closed it.
class StandInPeer {
public:
    StandInPeer(const QString& path, std::function<void(int peer)> serve)
        : listener_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un where {};
        where.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        const bool fits = static_cast<size_t>(name.size()) < sizeof where.sun_path;
        if (fits)
            std::memcpy(where.sun_path, name.constData(), static_cast<size_t>(name.size()));
        listening_ = fits && listener_ >= 0
            && ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0
            && ::listen(listener_, 1) == 0;
        if (listening_)
            serving_ = std::thread([this, serve = std::move(serve)] { take(serve); });
    }
    ~StandInPeer()
    {
        // Wakes a thread still waiting for a connection that never came.
        ::shutdown(listener_, SHUT_RDWR);
        waitUntilClosed();
        ::close(listener_);
    }
    StandInPeer(const StandInPeer&) = delete;
    StandInPeer& operator=(const StandInPeer&) = delete;

    bool listening() const { return listening_; }

    // Until the connection has been served and the other end has closed it.
    void waitUntilClosed()
    {
        if (serving_.joinable())
            serving_.join();
    }

private:
    void take(const std::function<void(int peer)>& serve) const
    {
        const int peer = ::accept(listener_, nullptr, nullptr);
        if (peer < 0)
            return;
        serve(peer);
        std::array<char, 4096> chunk {};
        while (::recv(peer, chunk.data(), chunk.size(), 0) > 0) { }
        ::close(peer);
    }

    int listener_;
    bool listening_ = false;
    std::thread serving_;
};

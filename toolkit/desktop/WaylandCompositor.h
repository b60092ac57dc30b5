#pragma once

#include <QByteArray>

#include <chrono>

// What a Wayland compositor offers its clients, asked on a connection of our own: Qt's keeps
// the answer to itself.
namespace WaylandCompositor {

// The socket of the compositor named in the environment: WAYLAND_DISPLAY, a path or a name in
// XDG_RUNTIME_DIR ("wayland-0" if unset). Empty when the compositor handed the program a
// connection of its own (WAYLAND_SOCKET), which nothing else may read.
QByteArray socketOfThisSession();

// Whether the compositor draws the frames of windows that ask for it (it lists the
// xdg-decoration manager among its globals), as far as it answers within `limit`.
bool drawsWindowFrames(const QByteArray& socket, std::chrono::milliseconds limit);

} // namespace WaylandCompositor

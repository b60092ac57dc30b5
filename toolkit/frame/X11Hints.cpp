/*
 * Talks to the X server through Qt's own xcb connection for what Qt leaves unset: the taskbar
 * state, the Motif function and decoration hints, the old icon name, the window's real first
 * place, and close requests. Each entry point fetches the connection first and does nothing when
 * Qt is not on X11. Atoms are interned by name with a blocking round trip. PlacementLearner
 * belongs to the window, acts once at the first paint and deletes itself. CloseRequestWatch is an
 * application-wide native filter that matches delete requests for one window and lets every event
 * through.
 */
#include "frame/X11Hints.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstring>

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Null off X11, where the native interface is absent.
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* x, const char* name)
{
    // only_if_exists is 0, so an atom is created if the server lacks it. A failed request yields
    // XCB_ATOM_NONE, and free on a null reply does nothing.
    const auto cookie = xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(x, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

xcb_window_t windowOf(QWidget& window)
{
    // winId() creates the native window when there is none yet, which lets these calls come before
    // the first show.
    return static_cast<xcb_window_t>(window.winId());
}

// At the window's first paint, which follows its mapping, tells Qt its place on the screen as
// the window manager would, by a synthetic ConfigureNotify, which Qt takes as it is.
class PlacementLearner : public QObject {
public:
    explicit PlacementLearner(QWidget& window)
        : QObject(&window)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Acts at the first paint only. deleteLater lets this filter call return before the object
        // goes.
        if (event->type() == QEvent::Paint) {
            tellQt(*static_cast<QWidget*>(watched));
            watched->removeEventFilter(this);
            deleteLater();
        }
        // Never consumes the event, so the window still paints.
        return false;
    }

private:
    static void tellQt(QWidget& window)
    {
        xcb_connection_t* x = connection();
        const xcb_window_t id = windowOf(window);
        xcb_get_geometry_reply_t* size
            = xcb_get_geometry_reply(x, xcb_get_geometry(x, id), nullptr);
        if (size == nullptr)
            return;
        // Translating the window's origin to the root window gives its top-left on screen,
        // wherever the window manager's frame put it.
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            x, xcb_translate_coordinates(x, id, size->root, 0, 0), nullptr);
        if (place != nullptr) {
            xcb_configure_notify_event_t notify {};
            notify.response_type = XCB_CONFIGURE_NOTIFY;
            notify.event = id;
            notify.window = id;
            notify.x = place->dst_x;
            notify.y = place->dst_y;
            notify.width = size->width;
            notify.height = size->height;
            notify.border_width = size->border_width;
            // Sent to the window itself with propagate 0. The server marks the event as sent, as
            // it does for the notices a window manager sends.
            xcb_send_event(
                x, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&notify));
            xcb_flush(x);
        }
        std::free(place);
        std::free(size);
    }
};

} // namespace

void X11Hints::learnPlacement(QWidget& window)
{
    // The learner is owned by the window, so it goes with it even if no paint ever comes.
    if (connection())
        new PlacementLearner(window);
}

// Qt merges a state set on a window that is not yet mapped into the states it sets itself.
void X11Hints::leaveOffTheTaskbar(QWidget& window)
{
    xcb_connection_t* x = connection();
    if (!x)
        return;
    const xcb_atom_t skip = atom(x, "_NET_WM_STATE_SKIP_TASKBAR");
    // Appending keeps any states already listed in the property.
    xcb_change_property(x, XCB_PROP_MODE_APPEND, windowOf(window), atom(x, "_NET_WM_STATE"),
        XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(x);
}

void X11Hints::offerOnlyMoveAndClose(QWidget& window)
{
    xcb_connection_t* x = connection();
    if (!x)
        return;
    const xcb_window_t id = windowOf(window);
    const xcb_atom_t motif = atom(x, "_MOTIF_WM_HINTS");
    // flags, functions, decorations, input mode, status.
    std::array<std::uint32_t, 5> hints = {};
    // The current hints are read so the input mode, status and any flags already set survive. A
    // missing property, or one of another length, leaves all five at zero.
    const auto cookie = xcb_get_property(x, 0, id, motif, motif, 0, hints.size());
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(x, cookie, nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) == sizeof hints)
            std::memcpy(hints.data(), xcb_get_property_value(reply), sizeof hints);
        std::free(reply);
    }
    constexpr std::uint32_t functionsGiven = 1, move = 4, close = 32;
    hints[0] |= functionsGiven;
    // Assigned rather than added to, so resizing and every other function are withdrawn.
    hints[1] = move | close;
    // A border and a title bar, without the window-menu button that icewm draws as the
    // program's icon; the menu itself stays on Alt+Space.
    constexpr std::uint32_t decorationsGiven = 2, border = 2, resizeHandle = 4, title = 8;
    hints[0] |= decorationsGiven;
    // The menu button is left out by listing only these decorations.
    hints[2] = border | resizeHandle | title;
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, hints.size(), hints.data());
    xcb_flush(x);
}

void X11Hints::setIconName(QWidget& window, const QString& name)
{
    window.setWindowIconText(name); // _NET_WM_ICON_NAME
    xcb_connection_t* x = connection();
    if (!x)
        return;
    // WM_ICON_NAME is a STRING in Latin-1; characters outside it turn into '?' here, while the
    // newer property keeps them.
    const QByteArray latin1 = name.toLatin1();
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, windowOf(window), XCB_ATOM_WM_ICON_NAME,
        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(latin1.size()), latin1.constData());
    xcb_flush(x);
}

X11Hints::CloseRequestWatch::CloseRequestWatch(QWidget& window, std::function<void()> whenAsked)
    : whenAsked_(std::move(whenAsked))
{
    xcb_connection_t* x = connection();
    if (!x)
        return;
    // window_ is set only on X11; the destructor checks it to know the filter was installed.
    window_ = windowOf(window);
    protocols_ = atom(x, "WM_PROTOCOLS");
    deleteWindow_ = atom(x, "WM_DELETE_WINDOW");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Hints::CloseRequestWatch::~CloseRequestWatch()
{
    if (window_ != 0)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11Hints::CloseRequestWatch::nativeEventFilter(
    const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events delivered by SendEvent, which is how window managers send close
    // requests, so it is masked off before comparing.
    if ((event->response_type & 0x7fU) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    // A WM_PROTOCOLS message names its protocol in the first data word; WM_DELETE_WINDOW there is
    // the close request.
    if (request->window == window_ && request->type == protocols_
        && request->data.data32[0] == deleteWindow_)
        whenAsked_();
    // Always false, so Qt still handles the message itself whenever its modality lets it.
    return false;
}

/*
 * Draws and runs a replacement window frame. frame() creates the bar as a child covering the whole
 * window, pushes the contents in by edges() and grows the window. followWindow() then fits the bar
 * to the window and masks it to the frame ring, so clicks inside reach the contents. The bar
 * filters its parent's events to refit on resize and repaint on activation or title change. A
 * press on the caption starts a move; a press on the close box is tracked until release, which
 * closes the window if the pointer is still over it.
 */
#include "frame/TitleBar.h"

#include "desktop/QtEnvironment.h"
#include "desktop/WaylandCompositor.h"
#include "look/ClassicDrawing.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <array>
#include <string_view>

namespace {

// The design's sizes, at 96 dpi: a caption 18 pixels high and a close box of 16 x 14 with a
// cross of 8 x 7, two pixels from the right end.
constexpr int captionHeight = 18, closeWidth = 16, closeHeight = 14, closeMargin = 2;
// Each X is painted as a line() by line() square and every other character is left blank, so the
// drawn cross spans the row length and row count times line().
constexpr std::array<std::string_view, 7> cross = {
    "XX....XX",
    ".XX..XX.",
    "..XXXX..",
    "...XX...",
    "..XXXX..",
    ".XX..XX.",
    "XX....XX",
};

bool isMouse(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

} // namespace

bool TitleBar::needed()
{
    // Worked out on the first call only. The compositor query may wait up to two seconds, and the
    // checks before it skip that query on X11 or where Qt draws its own decoration.
    static const bool needed = QGuiApplication::platformName().startsWith(u"wayland")
        && QtEnvironment::windowDecorationLeftOut()
        && !WaylandCompositor::drawsWindowFrames(
            WaylandCompositor::socketOfThisSession(), std::chrono::seconds(2));
    return needed;
}

TitleBar::TitleBar(QWidget& window, const PixelScale& scale)
    : QWidget(&window)
    , scale_(scale)
{
    // A click on the bar thus leaves keyboard focus with the window's controls.
    setFocusPolicy(Qt::NoFocus);
    window.installEventFilter(this);
}

void TitleBar::frame(QWidget& window, const PixelScale& scale)
{
    auto* bar = new TitleBar(window, scale);
    const QMargins edges = bar->edges();
    if (QLayout* layout = window.layout()) {
        layout->setContentsMargins(layout->contentsMargins() + edges);
    } else {
        for (QObject* child : window.children()) {
            auto* control = qobject_cast<QWidget*>(child);
            // Child windows, such as dialogs parented here, are not part of the contents and keep
            // their place.
            if (control != nullptr && control != bar && !control->isWindow())
                control->move(control->pos() + QPoint(edges.left(), edges.top()));
        }
        window.resize(window.size().grownBy(edges));
    }
    // Fits and masks the bar now, since frame() runs before the window is first shown.
    bar->followWindow();
}

bool TitleBar::isFor(const QWidget& window, const QObject* watched, const QEvent* event)
{
    const auto* bar = window.findChild<TitleBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (bar == nullptr)
        return false;
    if (watched == bar)
        return true;
    // The window system's mouse events reach the window's QWindow before the bar.
    if (watched != window.windowHandle() || !isMouse(event->type()))
        return false;
    const QPoint at = static_cast<const QMouseEvent*>(event)->position().toPoint();
    return bar->closePressed_ || bar->mask().contains(at);
}

// The classic window edge: three lines, the outer two raised, the inner one the face.
QMargins TitleBar::edges() const
{
    // Each of the three lines is line() pixels wide; the top also takes the caption and one more
    // line below it.
    const int edge = 3 * line();
    return {edge, edge + scale_.scaled(captionHeight) + line(), edge, edge};
}

QRect TitleBar::caption() const
{
    const int edge = 3 * line();
    return {edge, edge, width() - 2 * edge, scale_.scaled(captionHeight)};
}

QRect TitleBar::closeBox() const
{
    const QRect bar = caption();
    const QSize size = scale_.scaled(QSize(closeWidth, closeHeight));
    // Right-aligned in the caption and centred in its height: an 18-pixel caption and a 14-pixel
    // box leave 2 pixels above.
    return {bar.right() + 1 - scale_.scaled(closeMargin) - size.width(),
        bar.top() + (bar.height() - size.height()) / 2, size.width(), size.height()};
}

void TitleBar::followWindow()
{
    setGeometry(parentWidget()->rect());
    // The whole rect minus the rect shrunk by edges() leaves the ring of edges plus the caption
    // strip; only there does the bar receive input.
    setMask(QRegion(rect()) - QRegion(rect() - edges()));
    // Keeps the frame painted over sibling controls that overlap it.
    raise();
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            followWindow();
        else if (event->type() == QEvent::ActivationChange
            || event->type() == QEvent::WindowTitleChange)
            update();
    }
    return QWidget::eventFilter(watched, event);
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const int w = line();
    QRect edge = rect();
    ClassicDrawing::drawEdge(
        painter, edge, pal.color(QPalette::Midlight), pal.color(QPalette::Shadow), w);
    edge.adjust(w, w, -w, -w);
    ClassicDrawing::drawEdge(
        painter, edge, pal.color(QPalette::Light), pal.color(QPalette::Dark), w);
    edge.adjust(w, w, -w, -w);
    painter.fillRect(edge, pal.window());

    const bool active = window()->isActiveWindow();
    const QRect bar = caption();
    // An inactive window's caption is darker, with dimmer text, so the active window stands out.
    painter.fillRect(bar, pal.color(active ? QPalette::Highlight : QPalette::Dark));
    // The caption is bold. The bitmap face has no bold strike, so it is drawn twice, a pixel
    // apart at every size, as the classic platform makes bold of such a face.
    painter.setPen(pal.color(active ? QPalette::HighlightedText : QPalette::Midlight));
    // The text starts two scaled pixels in and stops at the close box. Elision leaves one pixel
    // for the second, shifted drawing.
    const QRect text = bar.adjusted(scale_.scaled(2), 0, -(bar.right() - closeBox().left()), 0);
    const QString title
        = fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, text.width() - 1);
    for (const QRect& at : {text, text.translated(1, 0)})
        painter.drawText(at, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);

    const QRect box = closeBox();
    // Pressed, the box swaps its edge colours to look sunken, and the cross shifts one line down
    // and right.
    if (closeDown_) {
        ClassicDrawing::drawEdge(
            painter, box, pal.color(QPalette::Shadow), pal.color(QPalette::Light), w);
        ClassicDrawing::drawEdge(painter, box.adjusted(w, w, -w, -w), pal.color(QPalette::Dark),
            pal.color(QPalette::Midlight), w);
        painter.fillRect(box.adjusted(2 * w, 2 * w, -2 * w, -2 * w), pal.button());
    } else {
        ClassicDrawing::drawRaisedButton(painter, box, pal, w);
    }
    const int crossWidth = static_cast<int>(cross[0].size()) * w;
    const int crossHeight = static_cast<int>(cross.size()) * w;
    const int shift = closeDown_ ? w : 0;
    const QPoint origin(box.left() + (box.width() - crossWidth) / 2 + shift,
        box.top() + (box.height() - crossHeight) / 2 + shift);
    int y = origin.y();
    for (const std::string_view row : cross) {
        int x = origin.x();
        for (const char pixel : row) {
            if (pixel == 'X')
                painter.fillRect(x, y, w, w, pal.buttonText());
            x += w;
        }
        y += w;
    }
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (closeBox().contains(at)) {
        closePressed_ = closeDown_ = true;
        update();
    } else if (caption().contains(at)) {
        // From here the window system moves the window for the rest of the drag.
        window()->windowHandle()->startSystemMove();
    }
}

void TitleBar::mouseMoveEvent(QMouseEvent* event)
{
    // Only while a press that began on the close box is tracked; the box looks pressed exactly
    // while the pointer is over it.
    if (closePressed_ && closeDown_ != closeBox().contains(event->position().toPoint())) {
        closeDown_ = !closeDown_;
        update();
    }
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !closePressed_)
        return;
    // Both flags are cleared before close(), so the bar is left unpressed if the close is refused.
    // A release off the box closes nothing.
    const bool close = closeDown_;
    closePressed_ = closeDown_ = false;
    update();
    if (close)
        window()->close();
}

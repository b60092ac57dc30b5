#pragma once

#include "desktop/PixelScale.h"

#include <QWidget>

// The frame of a window on a Wayland desktop whose compositor draws none, in place of Qt's,
// which offers minimize and maximize whatever the window asks: the classic dialog edge and a
// title bar with the caption and a close box only. A drag of the bar moves the window.
// It lies over the whole window, masked to the frame, so the contents get their own events.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    // Whether windows need it here: native Wayland, with Qt's decoration left out at start
    // (QtEnvironment) and a compositor that draws no frames. Asked of the compositor once.
    static bool needed();

    // Frames `window` before it is first shown: its contents move in by the frame, and it grows
    // by as much (a window with a layout, through the layout's margins).
    static void frame(QWidget& window, const PixelScale& scale);

    // Whether `event`, sent to `watched`, is meant for the frame of `window`: a box that keeps
    // the window's input from it lets this through, so that its close box still works.
    static bool isFor(const QWidget& window, const QObject* watched, const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TitleBar(QWidget& window, const PixelScale& scale);

    int line() const { return scale_.wholeFactor(); }
    QMargins edges() const;
    QRect caption() const;
    QRect closeBox() const;
    void followWindow();

    PixelScale scale_;
    bool closePressed_ = false;
    bool closeDown_ = false;
};

#pragma once

#include <QEventLoop>
#include <QObject>

class QDialog;
class QWidget;

// A box's modality kept by this layer instead of Qt's, where Qt's would leave the main window
// impossible to close: on Wayland, the close button Qt draws in the title bar sends a close
// request that Qt drops, before any filter sees it, for a window its modality blocks. Here Qt
// leaves the window unblocked and the box, while it runs, swallows what is sent to the window
// and its controls: mouse, keys, wheel, touch, shortcuts.
class BoxModality : public QObject {
    Q_OBJECT
public:
    // Whether the window system needs it: Wayland. X11 tells of a close request in its own
    // event, which the layer watches while Qt's modality holds (X11Hints::CloseRequestWatch).
    static bool needed();

    BoxModality(QWidget& window, QDialog& box);
    ~BoxModality() override;
    BoxModality(const BoxModality&) = delete;
    BoxModality& operator=(const BoxModality&) = delete;

    // Shows the box and returns once it is closed or hidden.
    void exec();

    // The modal box shown over window now, Qt's or one kept here; nullptr if there is none.
    static QWidget* boxOver(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    QDialog& box_;
    QEventLoop loop_;
};

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>

class QWidget;

// Keeps a window of fixed size at that size and, after anything that changed it, at the place
// it had. Some window managers maximize or fullscreen even such a window; others, ignoring the
// size hints, let a client request, a drag of the frame or a maximize change its size (weston's
// X11 one without any maximized state to undo), and some leave it in a corner when it is back.
// Either way size and place go back; a move that keeps the size (the player's drag) is the new
// place. One that refuses three times running, or keeps changing it again at once (ten times
// without a calm second), is left to have its way instead of being fought.
class FixedSize : public QObject {
public:
    explicit FixedSize(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window() const;
    bool isNormalAtFixedSize() const;
    void undoEnlargedState();
    void restoreSize();
    void followMove();
    bool mayRetry();

    QPoint place_;
    bool placeOwed_ = false;
    int unansweredRestores_ = 0;
    QElapsedTimer lastRestore_;
    int restoresSinceCalm_ = 0;
};

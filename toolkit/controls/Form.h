#pragma once

#include "desktop/PixelScale.h"

#include <QPoint>
#include <QWidget>

class Announcer;

// The base of a main window with classic dialog keyboard rules, which Qt keeps for dialogs:
// - Return or keypad Enter without Shift, Ctrl or Alt clicks the focused push button, else the
//   first button in creation order that was made default and is shown and enabled;
// - the arrow keys on a button, radio button or check box move the focus to the previous or
//   next shown and enabled control in tab order, wrapping, without checking a radio button;
// - when the focused control is hidden or disabled, the focus goes to the window itself.
// The frame is fixed in size (FixedSize), with a title and a close box only, placed at
// framePosition; the taskbar names it by the application's title.
class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPoint framePosition READ framePosition WRITE setFramePosition)
public:
    explicit TForm(QWidget* parent = nullptr);

    QPoint framePosition() const { return framePosition_; }
    void setFramePosition(const QPoint& position);

    void setVisible(bool visible) override;

    // The scale of the font the form is shown in (useClassicLook gives it), set
    // before the form is first shown: the layout is scaled by it then, and the controls read it
    // as they draw.
    const PixelScale& pixelScale() const { return pixelScale_; }
    void setPixelScale(const PixelScale& scale);

    // Tells a screen reader what just changed, in a short sentence; nothing is shown.
    void announce(const QString& sentence);
    // Tells it once of something that changed nothing else (a refused press); "where am I"
    // still reads the last sentence announced.
    void remark(const QString& sentence);
    Announcer* announcer() const { return announcer_; }

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void scaleLayoutToTheScreen();
    bool activateDefaultButton();
    bool moveFocusByArrow(QWidget* from, int key);

    QPoint framePosition_;
    PixelScale pixelScale_;
    Announcer* announcer_;
};

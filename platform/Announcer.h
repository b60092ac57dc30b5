#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Tells a screen reader a short sentence about what just changed in a window, without moving
// the focus and with nothing to see. The last sentence stays as the window's accessible
// description, so "where am I" reads the window's present state.
class Announcer : public QObject {
    Q_OBJECT
public:
    explicit Announcer(QWidget& window);

    void announce(const QString& sentence);
    QString sentence() const { return sentence_; }

    static void installAccessibility();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString sentence_;
    bool windowJustFocused_ = false;
};

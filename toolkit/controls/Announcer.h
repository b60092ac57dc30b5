#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Tells a screen reader a short sentence about what just changed in a window, without moving
// the focus and with nothing to see. The last step announced stays as the window's accessible
// description, so "where am I" reads the window's present state, except while a box has
// covered the window and no step came since; a remark (a refused press, a restored field) is
// said once and leaves it.
class Announcer : public QObject {
    Q_OBJECT
public:
    explicit Announcer(QWidget& window);

    void announce(const QString& step);
    void remark(const QString& remark);
    QString step() const { return step_; }
    QString description() const;
    QString said() const { return said_; }

signals:
    // Each sentence as it is handed to the screen reader, once per saying.
    void saying(const QString& sentence);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void say(const QString& sentence);
    void describe();

    QString step_;
    QString said_;
    bool windowJustFocused_ = false;
    bool held_ = false;
};

#pragma once

#include <QObject>

// Qt tells screen readers that a control shown or hidden is "showing" or not, never that it is
// "visible"; this tells them that too, for the controls of every form.
class VisibleStates : public QObject {
public:
    explicit VisibleStates(QObject& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

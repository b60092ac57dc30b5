#pragma once

#include <QRadioButton>

// A radio button of which only the checked one of its group is reached by Tab, and which
// answers clicks anywhere in its designed rectangle.
class TRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TRadioButton(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

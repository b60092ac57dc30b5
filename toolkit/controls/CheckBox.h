#pragma once

#include <QCheckBox>

// A two-state check box that answers clicks anywhere in its designed rectangle.
class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent = nullptr);
};

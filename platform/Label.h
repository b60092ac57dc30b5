#pragma once

#include <QLabel>

// A one-line caption whose left edge stays put while its width follows the text.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit TLabel(QWidget* parent = nullptr);

    // Hides QLabel::setText so that every caption change, also from the layout, resizes.
    void setText(const QString& text);

    // One text line high, as the classic platform measures a line of the chosen font.
    QSize sizeHint() const override;
};

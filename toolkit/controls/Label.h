#pragma once

#include <QLabel>

// A one-line caption whose left edge stays put while its width follows the text.
//
// QLabel::setText is not virtual, so the label does not offer a setText of its own that a call
// through QLabel* would skip: it follows the notices Qt gives of a new text instead. A shown
// label's new text asks its parent for a layout; a label not shown is fitted when it appears.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    // One text line high, as the classic platform measures a line of the chosen font.
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToText();
};

#pragma once

#include "controls/MaskCells.h"

#include <QWidget>

// A three-position number field with the edit mask "999": blanks drawn as "_", overwrite
// editing, the beep for anything but a digit, and Escape back to the text it had at focus-in.
// Enter is left to the window, which gives it to its default button.
//
// A bare QWidget over MaskCells, not QLineEdit with the input mask "999;_": that one drops the
// blanks from text() ("2_3" reads "23"), packs set and pasted text together ("2 3" becomes
// "23_", "4x7" pastes as "47_"), never beeps, passes Escape on, puts the caret at the first blank
// instead of selecting all, and clips three digits in a 24-pixel field.
class TMaskEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    // Three characters, blanks read as spaces.
    QString text() const;
    void setText(const QString& text);
    // Three characters, blanks shown as "_".
    QString displayText() const;
    // As a sentence for the screen reader tells it: each blank a word, "20 vacío".
    QString spokenText() const;
    const MaskCells& cells() const { return cells_; }

    QSize sizeHint() const override;

    // Where a position is drawn, in the field's coordinates; position 3 is the caret after the
    // last one. positionAt is the position whose cell a point falls in, or -1.
    QRect cellRect(int position) const;
    int positionAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void handleKey(QKeyEvent* event);
    int caretPositionAt(int x) const;
    void changed(const QString& before);

    MaskCells cells_;
    bool keptWhileInactive_ = false;
};

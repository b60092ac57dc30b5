#pragma once

#include <QPixmap>
#include <QPushButton>

// A push button drawn in the classic style, optionally with a two-part picture: the left half
// while enabled, the right half while disabled, the colour of each half's bottom-left pixel
// transparent.
//
// A button made default keeps that mark for good. It is drawn with a dark outline while it
// has the focus, or while it is marked and no push button of its window has the focus.
//
// Its handler is bound to Click(), not to clicked(): Click() comes only from a button the player
// can see and use. The handler runs its body in runHandler() (controls/Handler.h), so an
// exception it throws is shown in the error box and never unwinds through Qt.
class TBitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QPixmap glyph READ glyph WRITE setGlyph)
    Q_PROPERTY(bool markedDefault READ isMarkedDefault WRITE setMarkedDefault)
public:
    explicit TBitBtn(QWidget* parent = nullptr);

    QPixmap glyph() const { return glyph_; }
    void setGlyph(const QPixmap& glyph);

    void markDefault();
    // For the layout description: true marks the button; false leaves a mark in place.
    void setMarkedDefault(bool marked);
    bool isMarkedDefault() const { return markedDefault_; }
    bool drawsOutline() const;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void dispatchClick();

    QPixmap glyph_;
    QPixmap enabledGlyph_;
    QPixmap disabledGlyph_;
    bool markedDefault_ = false;
};

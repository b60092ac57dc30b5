#include "controls/Form.h"

#include "controls/Announcer.h"
#include "controls/BitBtn.h"
#include "desktop/ProgramTitle.h"
#include "frame/BoxModality.h"
#include "frame/FixedSize.h"
#include "frame/TitleBar.h"
#include "frame/X11Hints.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace {

bool isPlainEnter(const QKeyEvent* event)
{
    const bool enterKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto chord = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    return enterKey && !(event->modifiers() & chord);
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

} // namespace

TForm::TForm(QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , announcer_(new Announcer(*this))
{
    new FixedSize(*this);
    setAutoFillBackground(true);
}

void TForm::setFramePosition(const QPoint& position)
{
    framePosition_ = position;
    move(position);
}

// The layout is scaled to the screen, and the frame's hints settled, before the window
// manager first sees the window: a later change of size would move its frame.
void TForm::setVisible(bool visible)
{
    if (visible && !testAttribute(Qt::WA_WState_Created)) {
        scaleLayoutToTheScreen();
        if (TitleBar::needed())
            TitleBar::frame(*this, pixelScale_);
        setFixedSize(size());
        create();
        X11Hints::offerOnlyMoveAndClose(*this);
        X11Hints::setIconName(*this, programTitle());
    }
    QWidget::setVisible(visible);
}

// Every control's place and size follow the font's text height; a label keeps its left edge
// and fits its text in the new font. The frame's place on the screen stays as designed.
void TForm::scaleLayoutToTheScreen()
{
    if (pixelScale_.isDesignSize())
        return;
    for (QObject* child : children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control->isWindow())
            continue;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            label->move(pixelScale_.scaled(label->pos()));
            label->adjustSize();
        } else {
            control->setGeometry(pixelScale_.scaled(control->geometry()));
        }
    }
    resize(pixelScale_.scaled(size()));
}

void TForm::setPixelScale(const PixelScale& scale)
{
    pixelScale_ = scale;
    scale.holdOn(*this);
}

// A close request that gets through while a modal box is open (a program's, or under Wayland
// the compositor's and the title bar's) closes the box too, so that nothing keeps the program
// running.
void TForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    for (int boxes = 0; boxes < 100; ++boxes) {
        QWidget* box = BoxModality::boxOver(*this);
        if (box == nullptr || !box->close())
            break;
    }
}

void TForm::announce(const QString& sentence)
{
    announcer_->announce(sentence);
}

void TForm::remark(const QString& sentence)
{
    announcer_->remark(sentence);
}

void TForm::childEvent(QChildEvent* event)
{
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isPlainEnter(key))
            return activateDefaultButton();
        if (isArrow(key->key()) && qobject_cast<QAbstractButton*>(watched))
            return moveFocusByArrow(static_cast<QWidget*>(watched), key->key());
    }
    return QWidget::eventFilter(watched, event);
}

// Keys typed while the window itself holds the focus.
void TForm::keyPressEvent(QKeyEvent* event)
{
    if (isPlainEnter(event) && activateDefaultButton())
        return;
    QWidget::keyPressEvent(event);
}

bool TForm::activateDefaultButton()
{
    if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        focused && focused->window() == this) {
        focused->click();
        return true;
    }
    for (QObject* child : children()) {
        auto* button = qobject_cast<TBitBtn*>(child);
        if (button && button->isMarkedDefault() && button->isVisible() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

bool TForm::moveFocusByArrow(QWidget* from, int key)
{
    QList<QWidget*> order;
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (w->parentWidget() == this && w->isVisible() && w->isEnabled()
            && w->focusPolicy() != Qt::NoFocus)
            order.append(w);
    }
    const qsizetype at = order.indexOf(from);
    if (at < 0)
        return false;
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    const qsizetype count = order.size();
    QWidget* target = order[(at + (forward ? 1 : count - 1)) % count];
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Qt hands the focus of a control being hidden or disabled on to the next one; here it goes
// to the window itself, where only Enter and Tab still do something.
bool TForm::focusNextPrevChild(bool next)
{
    QWidget* focused = focusWidget();
    if (focused && focused != this && (!focused->isVisible() || !focused->isEnabled())) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

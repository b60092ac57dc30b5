#include "controls/MaskEdit.h"

#include "controls/Form.h"
#include "desktop/SystemBeep.h"
#include "look/ClassicDrawing.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The sunken edge is two lines; the text keeps a margin inside it. Both grow with the screen.
int edgeLineWidth(const PixelScale& scale)
{
    return scale.wholeFactor();
}

int textInset(const PixelScale& scale)
{
    return 2 * edgeLineWidth(scale) + scale.scaled(1);
}

// Keys the window or the focus chain acts on; the field leaves them alone.
bool isLeftToTheWindow(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab
        || key == Qt::Key_Backtab;
}

} // namespace

TMaskEdit::TMaskEdit(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setCursor(Qt::IBeamCursor);
}

QString TMaskEdit::text() const
{
    return QString::fromStdString(cells_.text());
}

void TMaskEdit::setText(const QString& text)
{
    const QString before = displayText();
    cells_.setText(text.toStdU32String());
    changed(before);
}

QString TMaskEdit::displayText() const
{
    return QString::fromStdString(cells_.displayText());
}

// Blind players ask for a word for a blank, not "_" read as "subrayado".
QString TMaskEdit::spokenText() const
{
    QStringList cells;
    for (const QChar cell : displayText()) {
        if (cell == u'_')
            cells << QStringLiteral("vacío");
        else if (cells.isEmpty() || cells.back() == u"vacío")
            cells << QString(cell);
        else
            cells.back() += cell;
    }
    return cells.join(u' ');
}

QSize TMaskEdit::sizeHint() const
{
    return PixelScale::of(*this).scaled(QSize(24, 21));
}

// Screen readers hear the cells that changed, as the text they read (blanks as "_"), and
// where the caret stands after every key. A field without the focus tells nothing: Orca takes
// a text or caret event from it for the focus, and "where am I" then reads the field.
void TMaskEdit::changed(const QString& before)
{
    update();
    if (!hasFocus())
        return;
    const QString after = displayText();
    if (after != before) {
        qsizetype first = 0;
        while (before[first] == after[first])
            ++first;
        qsizetype last = after.size();
        while (before[last - 1] == after[last - 1])
            --last;
        QAccessibleTextUpdateEvent event(this, static_cast<int>(first),
            before.mid(first, last - first), after.mid(first, last - first));
        QAccessible::updateAccessibility(&event);
    }
    QAccessibleTextCursorEvent caret(this, cells_.caret());
    QAccessible::updateAccessibility(&caret);
}

QRect TMaskEdit::cellRect(int position) const
{
    const PixelScale scale = PixelScale::of(*this);
    const QFontMetrics metrics = fontMetrics();
    const QString shown = displayText();
    const int left = textInset(scale) + metrics.horizontalAdvance(shown.left(position));
    const int width = position < MaskCells::size ? metrics.horizontalAdvance(shown[position])
                                                 : edgeLineWidth(scale);
    return {left, textInset(scale), width, scale.textHeight()};
}

int TMaskEdit::positionAt(const QPoint& point) const
{
    for (int position = 0; position < MaskCells::size; ++position) {
        if (cellRect(position).contains(point))
            return position;
    }
    return -1;
}

// A click puts the caret before the cell whose left half it falls in.
int TMaskEdit::caretPositionAt(int x) const
{
    for (int position = 0; position < MaskCells::size; ++position) {
        const QRect cell = cellRect(position);
        if (x < cell.left() + cell.width() / 2)
            return position;
    }
    return MaskCells::size;
}

void TMaskEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    ClassicDrawing::drawSunkenPanel(painter, rect(), pal, edgeLineWidth(PixelScale::of(*this)));

    const QString shown = displayText();
    const bool showCaret = hasFocus();
    for (int position = 0; position < MaskCells::size; ++position) {
        const QRect cell = cellRect(position);
        const bool highlighted = showCaret && (cells_.allSelected() || cells_.caret() == position);
        if (highlighted)
            painter.fillRect(cell, pal.color(QPalette::Highlight));
        painter.setPen(pal.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, shown.mid(position, 1));
    }
    if (showCaret && !cells_.allSelected() && cells_.caret() == MaskCells::size)
        painter.fillRect(cellRect(MaskCells::size), pal.color(QPalette::Text));
}

void TMaskEdit::keyPressEvent(QKeyEvent* event)
{
    const QString before = displayText();
    if (event->matches(QKeySequence::Paste)) {
        // At most three characters can land, and three take at most six UTF-16 units: a huge
        // clipboard is not converted in full.
        const QString pasted = QGuiApplication::clipboard()->text();
        cells_.paste(QStringView(pasted)
                         .first(std::min(pasted.size(), qsizetype {2} * MaskCells::size))
                         .toString()
                         .toStdU32String());
    } else {
        handleKey(event);
        if (!event->isAccepted())
            return;
    }
    changed(before);
}

void TMaskEdit::handleKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (!cells_.escape()) {
            event->ignore();
        } else if (auto* form = qobject_cast<TForm*>(window())) {
            // Orca says only the key's name: the restored text is told apart.
            form->remark(QStringLiteral("Restaurado: %1").arg(spokenText()));
        }
        return;
    case Qt::Key_Backspace:
        cells_.backspace();
        break;
    case Qt::Key_Delete:
        cells_.deleteForward();
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        cells_.moveLeft();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        cells_.moveRight();
        break;
    case Qt::Key_Home:
        cells_.moveHome();
        break;
    case Qt::Key_End:
        cells_.moveEnd();
        break;
    default: {
        // Every character typed is either a digit or refused with the beep: letters, control
        // characters, marks and characters beyond the first 65,536 alike.
        const QString typed = event->text();
        const bool isCharacter = !typed.isEmpty() && !isLeftToTheWindow(event->key())
            && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (!isCharacter) {
            event->ignore();
            return;
        }
        for (char32_t c : typed.toStdU32String()) {
            if (cells_.type(c) == MaskCells::Typed::refused)
                systemBeep();
        }
    }
    }
}

void TMaskEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QString before = displayText();
        cells_.placeCaret(caretPositionAt(event->position().toPoint().x()));
        changed(before);
    }
}

// Getting the focus back with its window, after a box or another program, is not taking it:
// Escape still restores the text the field had when it last took the focus.
void TMaskEdit::focusInEvent(QFocusEvent* event)
{
    const auto reason = event->reason();
    if (!(reason == Qt::ActiveWindowFocusReason && keptWhileInactive_)) {
        cells_.focusIn(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason);
    }
    keptWhileInactive_ = false;
    QWidget::focusInEvent(event);
}

void TMaskEdit::focusOutEvent(QFocusEvent* event)
{
    keptWhileInactive_
        = event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    QWidget::focusOutEvent(event);
}

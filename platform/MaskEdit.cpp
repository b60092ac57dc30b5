/*
 * Provides a fixed-length masked edit field that paints its own sunken frame and cells and hands
 * each edit to cells_. Keys, pastes, clicks and focus changes go to cells_. Afterwards, changed()
 * repaints and tells screen readers the new value, or update() only repaints when the text stayed
 * the same. Each cell is as wide as its character in displayText(), so positions come from the
 * font metrics rather than a fixed grid. A factory exposes the field to accessibility as editable
 * text with MaskCells::size characters.
 */
#include "platform/MaskEdit.h"

#include "platform/SystemBeep.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace {

// Cell text starts three pixels in from the left and top: two for the sunken frame, one for the
// margin.
constexpr int frameWidth = 2;
constexpr int textMargin = 1;

// Converts to UTF-32 code points, so a character outside the basic plane reaches cells_ as one
// value rather than two surrogates.
std::u32string toUcs4(const QString& text)
{
    const QList<uint> codes = text.toUcs4();
    std::u32string result;
    for (uint code : codes)
        result += static_cast<char32_t>(code);
    return result;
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
    // cells_ holds its text as a std::string, read here as UTF-8.
    return QString::fromStdString(cells_.text());
}

void TMaskEdit::setText(const QString& text)
{
    // Set from code, the text still goes through changed(), so screen readers hear of it too.
    cells_.setText(toUcs4(text));
    changed();
}

QString TMaskEdit::displayText() const
{
    return QString::fromStdString(cells_.displayText());
}

QSize TMaskEdit::sizeHint() const
{
    // A fixed size in pixels; it does not follow PixelScale.
    return {24, 21};
}

void TMaskEdit::changed()
{
    update();
    // The event carries text(), the same value MaskEditAccessible reports as Value.
    QAccessibleValueChangeEvent event(this, text());
    QAccessible::updateAccessibility(&event);
}

QRect TMaskEdit::cellRect(int position) const
{
    const QFontMetrics metrics = fontMetrics();
    const QString shown = displayText();
    // A cell's left edge is the advance of everything shown before it. For example, if the first
    // two characters advance 14 pixels, cell 2 starts at 2 + 1 + 14 = 17.
    const int left = frameWidth + textMargin + metrics.horizontalAdvance(shown.left(position));
    // Position MaskCells::size is the slot after the last cell, one pixel wide, where the end
    // caret is drawn. Below it, shown must hold a character for that position.
    const int width = position < MaskCells::size ? metrics.horizontalAdvance(shown[position]) : 1;
    return {left, frameWidth + textMargin, width, metrics.height()};
}

// The caret goes before the first cell whose midpoint lies right of x. For a cell from 3 to 10
// pixels, the midpoint is 6: x = 5 gives that cell, and x = 6 moves on to the next one.
int TMaskEdit::positionAt(int x) const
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
    // The sunken two-pixel Windows panel, filled with the Base brush.
    qDrawWinPanel(&painter, rect(), pal, true, &pal.brush(QPalette::Base));

    const QString shown = displayText();
    const bool showCaret = hasFocus();
    for (int position = 0; position < MaskCells::size; ++position) {
        const QRect cell = cellRect(position);
        // Without focus nothing is highlighted. With focus, either every cell is highlighted (all
        // selected) or just the caret's cell, shown as an inverted block.
        const bool highlighted = showCaret && (cells_.allSelected() || cells_.caret() == position);
        if (highlighted)
            painter.fillRect(cell, pal.color(QPalette::Highlight));
        painter.setPen(pal.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, shown.mid(position, 1));
    }
    // A caret past the last cell is a one-pixel bar in the text colour.
    if (showCaret && !cells_.allSelected() && cells_.caret() == MaskCells::size)
        painter.fillRect(cellRect(MaskCells::size), pal.color(QPalette::Text));
}

void TMaskEdit::keyPressEvent(QKeyEvent* event)
{
    // The text before the key, compared afterwards to choose between changed() and a plain
    // repaint.
    const std::string before = cells_.text();
    // Paste is checked before handleKey, which would ignore Ctrl+V as a key with Control held.
    if (event->matches(QKeySequence::Paste)) {
        cells_.paste(toUcs4(QGuiApplication::clipboard()->text()));
    } else {
        handleKey(event);
        // An ignored key returns without repainting, and Qt passes it on to the parent widget.
        if (!event->isAccepted())
            return;
    }
    // Caret moves only repaint; screen readers hear of changed text.
    if (cells_.text() != before)
        changed();
    else
        update();
}

void TMaskEdit::handleKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // When cells_ has nothing to undo with Escape, the key is passed on.
        if (!cells_.escape())
            event->ignore();
        return;
    case Qt::Key_Backspace:
        cells_.backspace();
        break;
    case Qt::Key_Delete:
        cells_.deleteForward();
        break;
    case Qt::Key_Left:
        cells_.moveLeft();
        break;
    case Qt::Key_Right:
        cells_.moveRight();
        break;
    case Qt::Key_Home:
        cells_.moveHome();
        break;
    case Qt::Key_End:
        cells_.moveEnd();
        break;
    default: {
        const QString typed = event->text();
        // Only printable text without Control or Meta is typed; Alt is not excluded.
        const bool isCharacter = !typed.isEmpty() && typed[0].isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (!isCharacter) {
            event->ignore();
            return;
        }
        // Each code point is typed in turn; a refused one beeps, and the following ones are still
        // tried.
        for (char32_t c : toUcs4(typed)) {
            if (cells_.type(c) == MaskCells::Typed::refused)
                systemBeep();
        }
    }
    }
}

void TMaskEdit::mousePressEvent(QMouseEvent* event)
{
    // A click only moves the caret, so it repaints without a value-change event.
    if (event->button() == Qt::LeftButton) {
        cells_.placeCaret(positionAt(event->position().toPoint().x()));
        update();
    }
}

void TMaskEdit::focusInEvent(QFocusEvent* event)
{
    const auto reason = event->reason();
    // cells_ learns whether focus came from the keyboard (Tab, Shift+Tab or a shortcut) rather
    // than a click or another cause.
    cells_.focusIn(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason);
    QWidget::focusInEvent(event);
}

// --- accessibility ---------------------------------------------------------------------------

namespace {

// A read-only text interface over the field: the value, the caret and an all-or-nothing selection
// are reported, and every request to change them is ignored.
class MaskEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MaskEditAccessible(TMaskEdit* field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
    }

    TMaskEdit* field() const { return static_cast<TMaskEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Returning the text interface here is what lets screen readers query the caret and the
        // characters.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return field()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        return s;
    }

    QString text(int start, int end) const override
    {
        // Slices the value text, not the displayed text with its mask.
        return field()->text().mid(start, end - start);
    }
    // Always the full cell count, whatever the length of the value text.
    int characterCount() const override { return MaskCells::size; }
    int cursorPosition() const override { return field()->cells().caret(); }
    void setCursorPosition(int) override { }
    void selection(int index, int* start, int* end) const override
    {
        // Only selection 0 exists, spanning 0 to MaskCells::size when all is selected; otherwise
        // the range is empty at 0.
        const bool all = index == 0 && field()->cells().allSelected();
        *start = 0;
        *end = all ? MaskCells::size : 0;
    }
    int selectionCount() const override { return field()->cells().allSelected() ? 1 : 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    // Each character reports the whole widget as its rectangle, and any point maps to offset 0.
    QRect characterRect(int) const override { return field()->rect(); }
    int offsetAtPoint(const QPoint&) const override { return 0; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = offset;
        *end = offset;
        return {};
    }
};

QAccessibleInterface* maskEditAccessible(const QString& className, QObject* object)
{
    // Answers only for TMaskEdit widgets; null lets other factories try.
    if (className == u"TMaskEdit" && object && object->isWidgetType())
        return new MaskEditAccessible(static_cast<TMaskEdit*>(object));
    return nullptr;
}

} // namespace

void TMaskEdit::installAccessibility()
{
    QAccessible::installFactory(maskEditAccessible);
}

#include "accessibility/MaskEditAccessible.h"

#include "controls/MaskEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include <algorithm>

namespace {

// The number field as editable text for screen readers and magnifiers. Its text is the one on
// screen, a blank drawn and read as "_": a space is silence to a screen reader, and a blank
// field would say nothing at all. Offsets come from outside the program, so each is held to
// the three cells before it is used.
class MaskEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MaskEditAccessible(TMaskEdit* field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
    }

    TMaskEdit* field() const { return static_cast<TMaskEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Named by its label, as the label is given to screen readers ("Número de puertas", not
    // the drawn "Número de puertas :", whose colon Orca 48 reads out).
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return field()->displayText();
        const QWidget* parent = field()->parentWidget();
        if (kind == QAccessible::Name && field()->accessibleName().isEmpty() && parent != nullptr) {
            for (const QLabel* label : parent->findChildren<QLabel*>()) {
                if (label->buddy() == field() && !label->accessibleName().isEmpty())
                    return label->accessibleName();
            }
        }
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
        const int from = clamped(start);
        const int to = clamped(end);
        return from < to ? field()->displayText().mid(from, to - from) : QString();
    }
    int characterCount() const override { return MaskCells::size; }
    int cursorPosition() const override { return field()->cells().caret(); }
    void setCursorPosition(int) override { }
    // Selected only as drawn, while it has the focus: Orca joins the selections of the fields
    // around the focused one to what "where am I" reads.
    void selection(int index, int* start, int* end) const override
    {
        const bool all = index == 0 && selectionCount() == 1;
        *start = 0;
        *end = all ? MaskCells::size : 0;
    }
    int selectionCount() const override
    {
        return field()->hasFocus() && field()->cells().allSelected() ? 1 : 0;
    }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }

    // On screen, as a magnifier following the caret needs; nothing outside the cells.
    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset > MaskCells::size)
            return {};
        const QRect cell = field()->cellRect(offset);
        return {field()->mapToGlobal(cell.topLeft()), cell.size()};
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return field()->positionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override { }
    // One run over the whole text, in the program's language for a screen reader that picks
    // its voice by it: an empty run makes Orca drop the last character when it joins the runs.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = MaskCells::size;
        return QStringLiteral("language:es");
    }

    // Qt's own versions never return at the end of the text for words and sentences. A
    // character is a cell; every larger unit is the whole field.
    QString textAtOffset(
        int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        const int at = clamped(offset);
        if (boundary != QAccessible::CharBoundary)
            return span(0, MaskCells::size, start, end);
        return at < MaskCells::size ? span(at, at + 1, start, end) : span(at, at, start, end);
    }
    QString textBeforeOffset(
        int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        const int at = clamped(offset);
        if (boundary != QAccessible::CharBoundary || at == 0)
            return span(0, 0, start, end);
        return span(at - 1, at, start, end);
    }
    QString textAfterOffset(
        int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        const int at = clamped(offset);
        if (boundary != QAccessible::CharBoundary || at + 1 >= MaskCells::size)
            return span(MaskCells::size, MaskCells::size, start, end);
        return span(at + 1, at + 2, start, end);
    }

private:
    QString span(int from, int to, int* start, int* end) const
    {
        *start = from;
        *end = to;
        return text(from, to);
    }
    static int clamped(int offset) { return std::clamp(offset, 0, MaskCells::size); }
};

} // namespace

QAccessibleInterface* maskEditAccessible(QObject* field)
{
    return new MaskEditAccessible(static_cast<TMaskEdit*>(field));
}

/*
 * Reads a TLabel as static text. Its name falls back to its caption, its extents stretch up or
 * down to cover its buddy's row, and it reports itself as labelling that buddy.
 */
#include "accessibility/LabelAccessible.h"

#include "controls/Label.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(TLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    TLabel* label() const { return static_cast<TLabel*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && label()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(kind);
    }

    // Its text's extents, reaching up or down over the line of the control it names.
    QRect rect() const override
    {
        const QRect own = QAccessibleWidget::rect();
        QWidget* named = label()->buddy();
        // An empty rectangle, no buddy or a hidden buddy leaves the label's own extents as they
        // are.
        if (own.isEmpty() || named == nullptr || !named->isVisible())
            return own;
        const QRect line(named->mapToGlobal(QPoint(0, 0)), named->size());
        // Only the vertical span widens, and the left and right stay the label's. For example, a
        // label from 100 to 112 beside a field from 96 to 117 reports 96 to 117.
        return {QPoint(own.left(), std::min(own.top(), line.top())),
            QPoint(own.right(), std::max(own.bottom(), line.bottom()))};
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        // The buddy is appended only when the Labelled bit is asked for and it has an interface.
        if ((match & QAccessible::Labelled) != 0 && label()->buddy() != nullptr) {
            if (QAccessibleInterface* named
                = QAccessible::queryAccessibleInterface(label()->buddy()))
                found.append({named, QAccessible::Labelled});
        }
        return found;
    }
};

} // namespace

QAccessibleInterface* labelAccessible(QObject* label)
{
    return new LabelAccessible(static_cast<TLabel*>(label));
}

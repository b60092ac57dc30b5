/*
 * Gives every TForm an accessible object of the Window role whose description is the announcer's
 * latest sentence. The form's accessible children are its own widgets, followed by one extra
 * child, the announcer. installAccessibility registers the factory and the announcer's own
 * accessibility.
 */
#include "platform/Announcer.h"
#include "platform/Form.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// The window as a frame, as screen readers expect of a top-level window, described by the last
// sentence announced; after its controls it lists the announcer, which is never shown.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm* form)
        : QAccessibleWidget(form, QAccessible::Window)
    {
    }

    TForm* form() const { return static_cast<TForm*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        // An empty sentence falls back to the widget's ordinary description.
        if (kind == QAccessible::Description && !form()->announcer()->sentence().isEmpty())
            return form()->announcer()->sentence();
        return QAccessibleWidget::text(kind);
    }

    // The announcer is appended after the real children. With three widget children, childCount is
    // 4 and child(3) is the announcer.
    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface* child(int index) const override
    {
        // The base count is the announcer's index, so child and indexOfChild agree on it.
        if (index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(form()->announcer());
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && child->object() == form()->announcer())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }
};

QAccessibleInterface* formAccessible(const QString& className, QObject* object)
{
    // The factory answers only for the class name TForm and returns null for everything else.
    if (className == u"TForm" && object != nullptr && object->isWidgetType())
        return new FormAccessible(static_cast<TForm*>(object));
    return nullptr;
}

} // namespace

void TForm::installAccessibility()
{
    QAccessible::installFactory(formAccessible);
    Announcer::installAccessibility();
}

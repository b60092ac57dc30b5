#include "accessibility/FormAccessible.h"

#include "controls/Announcer.h"
#include "controls/Form.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// The window as a frame, as screen readers expect of a top-level window, described by the last
// sentence announced; after its controls it lists the announcer, which is never shown (up to Qt
// 6.8, which announces by an event of its own).
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm* form)
        : QAccessibleWidget(form, QAccessible::Window)
    {
    }

    TForm* form() const { return static_cast<TForm*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description && !form()->announcer()->description().isEmpty())
            return form()->announcer()->description();
        return QAccessibleWidget::text(kind);
    }

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    int childCount() const override
    {
        return QAccessibleWidget::childCount() + 1;
    }
    QAccessibleInterface* child(int index) const override
    {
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
#endif
};

} // namespace

QAccessibleInterface* formAccessible(QObject* form)
{
    return new FormAccessible(static_cast<TForm*>(form));
}

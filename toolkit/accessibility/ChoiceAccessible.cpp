/*
 * Gives radio buttons and check boxes an accessible interface on top of Qt's widget one, and the
 * two factories differ only in the role they pass. State, name and accelerator are read from the
 * button and its caption, and the toggle action is refused unless takesAction allows it.
 */
#include "accessibility/ChoiceAccessible.h"

#include "controls/TakesAction.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>

namespace {

// "&Me quedo" is read "Me quedo"; "&&" stands for one "&".
QString withoutMnemonic(QString caption)
{
    // Removing an ampersand moves the next character to i, which the increment then skips, so
    // "&&x" loses only its first "&" and becomes "&x".
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&')
            caption.remove(i, 1);
    }
    return caption;
}

class ChoiceInterface : public QAccessibleWidget {
public:
    ChoiceInterface(QAbstractButton* choice, QAccessible::Role role)
        : QAccessibleWidget(choice, role)
    {
    }

    QAbstractButton* choice() const { return static_cast<QAbstractButton*>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = choice()->isChecked();
        s.pressed = choice()->isDown();
        return s;
    }

    QString text(QAccessible::Text kind) const override
    {
        QString said;
        // A name set on the widget wins; otherwise the caption is read without its ampersands.
        if (kind == QAccessible::Name) {
            said = widget()->accessibleName();
            if (said.isEmpty())
                said = withoutMnemonic(choice()->text());
        } else if (kind == QAccessible::Accelerator) {
            said = QKeySequence::mnemonic(choice()->text()).toString(QKeySequence::NativeText);
        }
        // An empty result, or any other kind, falls back to Qt's own text.
        return said.isEmpty() ? QAccessibleWidget::text(kind) : said;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // A disabled choice offers no toggle, though Qt's other actions still follow.
        if (widget()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        const QKeySequence key = QKeySequence::mnemonic(choice()->text());
        if (action == toggleAction() && !key.isEmpty())
            return {key.toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

    void doAction(const QString& action) override
    {
        // The toggle runs only while takesAction accepts the widget; other actions go to Qt
        // unchanged.
        if (action != toggleAction())
            QAccessibleWidget::doAction(action);
        else if (takesAction(*widget()))
            choice()->toggle();
    }
};

} // namespace

QAccessibleInterface* radioButtonAccessible(QObject* choice)
{
    return new ChoiceInterface(static_cast<QAbstractButton*>(choice), QAccessible::RadioButton);
}

QAccessibleInterface* checkBoxAccessible(QObject* choice)
{
    return new ChoiceInterface(static_cast<QAbstractButton*>(choice), QAccessible::CheckBox);
}

#include "accessibility/Accessibility.h"

#include "accessibility/AnnouncerAccessible.h"
#include "accessibility/ChoiceAccessible.h"
#include "accessibility/FormAccessible.h"
#include "accessibility/LabelAccessible.h"
#include "accessibility/MaskEditAccessible.h"
#include "accessibility/VisibleStates.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <array>
#include <mutex>
#include <utility>

namespace {

using Interface = QAccessibleInterface* (*)(QObject*);

// Qt asks by each class name of an object in turn, its own first, then its bases'.
constexpr auto interfaces = std::to_array<std::pair<QStringView, Interface>>({
    {u"TForm", formAccessible}, {u"TLabel", labelAccessible}, {u"TMaskEdit", maskEditAccessible},
        {u"TRadioButton", radioButtonAccessible}, {u"TCheckBox", checkBoxAccessible},
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        {u"Announcer", announcerAccessible},
#endif
});

QAccessibleInterface* toolkitAccessible(const QString& className, QObject* object)
{
    if (object == nullptr)
        return nullptr;
    for (const auto& [name, interface] : interfaces) {
        if (className == name)
            return interface(object);
    }
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        QAccessible::installFactory(toolkitAccessible);
        new VisibleStates(*QCoreApplication::instance());
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // Qt 6.8's bridge warns of every event kind a screen reader subscribes to that it does
        // not know, such as Orca 48's "Window:Destroy:" (it prints `Subscription string not
        // handled` once per subscription), and nothing else there concerns the player.
        // QT_LOGGING_RULES still overrides this.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.accessibility.atspi.warning=false"));
#endif
    });
}

#include "platform/RegionalSettings.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QLocale>
#include <QObject>

namespace {

char32_t singleCharacterOr(const QString& symbol, char32_t fallback)
{
    const QList<uint> codes = symbol.toUcs4();
    return codes.size() == 1 ? static_cast<char32_t>(codes.first()) : fallback;
}

char32_t& current()
{
    static char32_t symbol = singleCharacterOr(QLocale::system().decimalPoint(), U'.');
    return symbol;
}

QString assigned(const QStringList& assignments, QLatin1StringView key)
{
    const QString prefix = key + u'=';
    for (const QString& assignment : assignments) {
        if (assignment.startsWith(prefix))
            return assignment.sliced(prefix.size());
    }
    return {};
}

// Receives localed's PropertiesChanged(interface, changed, invalidated).
class LocaleWatcher : public QObject {
    Q_OBJECT
public slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface != u"org.freedesktop.locale1")
            return;
        const auto locale = changed.find(QStringLiteral("Locale"));
        if (locale != changed.end())
            RegionalSettings::applyAnnouncedLocale(locale->toStringList());
    }
};

} // namespace

char32_t RegionalSettings::decimalSymbol()
{
    return current();
}

char32_t RegionalSettings::decimalSymbolOf(const QString& localeName)
{
    const QString language = localeName.section(u'.', 0, 0).section(u'@', 0, 0);
    if (language == u"C" || language == u"POSIX")
        return U'.';
    const QLocale locale(localeName);
    if (locale.language() == QLocale::C)
        return 0;
    return singleCharacterOr(locale.decimalPoint(), U'.');
}

void RegionalSettings::applyAnnouncedLocale(const QStringList& assignments)
{
    if (!qEnvironmentVariableIsEmpty("LC_ALL") || !qEnvironmentVariableIsEmpty("LC_NUMERIC"))
        return;
    QString name = assigned(assignments, QLatin1StringView("LC_NUMERIC"));
    if (name.isEmpty())
        name = assigned(assignments, QLatin1StringView("LANG"));
    const char32_t symbol = name.isEmpty() ? U'.' : decimalSymbolOf(name);
    if (symbol == 0 || symbol == current())
        return;
    current() = symbol;
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

void RegionalSettings::watchForChanges()
{
    static LocaleWatcher watcher;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    bus.connect(QStringLiteral("org.freedesktop.locale1"),
        QStringLiteral("/org/freedesktop/locale1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
        &watcher, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

#include "RegionalSettings.moc"

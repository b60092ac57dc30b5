/*
 * Swaps Qt's message handler for one that stores each message with its category until release.
 * Release restores the default handler, empties the store and prints what was held, except
 * messages in the qt.qpa categories. A fatal message is never held: it prints the no-display line
 * and ends with 1.
 */
#include "startup/HeldMessages.h"

#include "desktop/NoDisplayMessage.h"

#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

struct HeldMessage {
    QString category;
    QString text;
};

// Qt's message handler is a plain function, so what it holds lives here.
QList<HeldMessage>& heldMessages()
{
    static QList<HeldMessage> held;
    return held;
}

void hold(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages().append(
            {QString::fromLatin1(context.category), qFormatLogMessage(type, context, message)});
        return;
    }
    std::fprintf(stderr, "%s\n", noDisplayMessage().toLocal8Bit().constData());
    std::_Exit(EXIT_FAILURE);
}

} // namespace

void HeldMessages::holdWhileOpening()
{
    qInstallMessageHandler(hold);
}

void HeldMessages::release()
{
    qInstallMessageHandler(nullptr);
    // std::exchange leaves the store empty, so a second release prints nothing again.
    for (const HeldMessage& message : std::exchange(heldMessages(), {})) {
        if (!message.category.startsWith(u"qt.qpa"))
            std::fprintf(stderr, "%s\n", message.text.toLocal8Bit().constData());
    }
}

/*
 * Only std::exception and its subclasses are caught; the message from what() is read as UTF-8 for
 * the box.
 */
#include "controls/Handler.h"

#include "controls/ErrorBox.h"

#include <QString>

#include <exception>

void runHandler(QWidget* owner, const std::function<void()>& body) noexcept
{
    try {
        body();
    } catch (const std::exception& error) {
        ErrorBox::show(owner, QString::fromUtf8(error.what()));
    }
}

#pragma once

#include <QString>

#include <functional>

class QWidget;

// The application's one message box: an error that ended a click handler.
namespace ErrorBox {

// The message as the box shows it: a full stop is added unless the text already ends in a
// character that sorts at or before ".".
QString textFor(const QString& message);

// The shown text as a screen reader is given it: an empty quote, silent when read out, is
// named by a word.
QString spokenFor(const QString& text);

// Modal over `owner`'s window; the focus returns where it was once the box is closed.
void show(QWidget* owner, const QString& message);

// Tests receive the shown text instead of a box that would block them. Pass {} to undo.
void setSinkForTesting(std::function<void(const QString&)> sink);

} // namespace ErrorBox

#pragma once

class QAccessibleInterface;
class QObject;

// The announcer as a notification object, never shown, named by the sentence last said: how
// Orca up to Qt 6.8 comes to speak it.
QAccessibleInterface* announcerAccessible(QObject* announcer);

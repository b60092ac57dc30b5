#pragma once

class QAccessibleInterface;
class QObject;

// Radio buttons and check boxes read and toggled as Qt's own interface does, but a toggle acts
// only while the control takes action (Qt toggles any enabled one, also hidden or under a
// modal box).
QAccessibleInterface* radioButtonAccessible(QObject* choice);
QAccessibleInterface* checkBoxAccessible(QObject* choice);

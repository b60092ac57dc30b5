#pragma once

class QAccessibleInterface;
class QObject;

// The window as a frame, described by the last step announced.
QAccessibleInterface* formAccessible(QObject* form);

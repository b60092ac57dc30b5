#pragma once

class QAccessibleInterface;
class QObject;

// The number field as editable text, read as it is drawn.
QAccessibleInterface* maskEditAccessible(QObject* field);

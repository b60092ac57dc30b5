#pragma once

class QAccessibleInterface;
class QObject;

// A caption as Qt's own interface reads it, placed on the line of the control it names: a
// screen reader's flat review groups objects into lines by the middle of their extents, and
// a label is one text line high beside a taller field, so at a higher dpi their middles part
// by more than it allows.
QAccessibleInterface* labelAccessible(QObject* label);

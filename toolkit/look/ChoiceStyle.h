#pragma once

class QStyle;

// The style of a radio button or check box that takes its whole designed rectangle: a click
// anywhere in it counts, and screen readers and magnifiers are told that rectangle. Qt's own
// style narrows both to the mark and the caption's text.
namespace ChoiceStyle {

// The one instance, owned by the application object.
QStyle* instance();

} // namespace ChoiceStyle

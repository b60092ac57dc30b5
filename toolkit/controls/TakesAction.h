#pragma once

class QWidget;

// Whether a control may act now: only while the player could use it himself, that is while it
// is shown and enabled and no modal box stands over its window. Screen readers reach controls
// directly, past what Qt checks for the mouse and the keys.
bool takesAction(const QWidget& control);

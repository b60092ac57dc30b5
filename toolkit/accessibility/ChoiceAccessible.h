#pragma once

// Lets screen readers read and toggle radio buttons and check boxes as Qt's own interface
// does, but a toggle acts only while the control takes action (Qt toggles any enabled one,
// also hidden or under a modal box). Installed once, by the first such control made.
namespace ChoiceAccessible {
void install();
}

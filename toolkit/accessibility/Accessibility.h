#pragma once

// Lets screen readers see the toolkit's controls as what they are: the form as a frame that
// hears its announcements, the number field as editable text, the choices as Qt's own but
// acting only while they take action. Called once, after the application is made (and by the
// tests that read what a screen reader would).
void installAccessibility();

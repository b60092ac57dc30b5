#pragma once

#include <QString>

// The executable's file name, cut at its first ".", every character after the first in lower
// case: "PROGRAM.EXE" gives "Program". Not QGuiApplication::applicationDisplayName, which the
// xcb plugin appends to every window title.
QString programTitleFor(const QString& executablePath);
// The title of the running program, from its own path.
QString programTitle();

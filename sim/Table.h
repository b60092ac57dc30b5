#pragma once

#include "sim/Report.h"

#include <QString>

#include <vector>

// The table for people, fitted to a width in columns: the widest layout that fits, else short
// headings and single spaces, else the least needed columns left out (said below the table),
// so no number is ever cut by the terminal's wrapping. Rates are written with the regional
// decimal separator, the observed one also as the game's window writes it.
QString tableText(const std::vector<ReportRow>& rows, const QString& separator, int width);

// Prose cut into lines at spaces, none longer than the width unless a word is.
QString wrapped(const QString& text, int width);

// The columns a table for a terminal of this width gets: the terminal's own width when the
// stream is one, else COLUMNS when it holds a width, else 80.
int tableWidthFor(int descriptor);

#pragma once

#include "sim/Sheet.h"

#include <QByteArray>

#include <vector>

// The sheets as an OpenDocument spreadsheet, the bytes of its .ods file: what LibreOffice,
// Gnumeric and Excel open with each number a number, whatever the reader's decimal symbol.
// Empty if the zip container could not be made.
QByteArray odsDocument(const std::vector<Sheet>& sheets);

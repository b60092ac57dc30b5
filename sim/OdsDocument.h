#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// One cell of a sheet, typed as a spreadsheet keeps it: a number, a rate (a fraction, shown as a
// percentage) or a text.
struct SheetCell {
    enum class Kind { number, rate, text };
    Kind kind;
    double value = 0;
    QString text;

    static SheetCell number(double value) { return {Kind::number, value, {}}; }
    static SheetCell rate(double value) { return {Kind::rate, value, {}}; }
    static SheetCell words(const QString& text) { return {Kind::text, 0, text}; }
};

// A sheet: its name on the tab, a row of headings, then the rows.
struct Sheet {
    QString name;
    QStringList header;
    std::vector<std::vector<SheetCell>> rows;
};

// The sheets as an OpenDocument spreadsheet, the bytes of its .ods file: what LibreOffice,
// Gnumeric and Excel open with each number a number, whatever the reader's decimal symbol.
// Empty if the zip container could not be made.
QByteArray odsDocument(const std::vector<Sheet>& sheets);

#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One cell of a table, typed as a spreadsheet keeps it: a number, a rate (a fraction, shown as
// a percentage) or a text. A CSV writes a number or rate with so many decimals, or, with none
// given, in the fewest digits that read back as the same double.
struct SheetCell {
    enum class Kind { number, rate, text };
    Kind kind;
    double value = 0;
    QString text;
    int decimals = -1;

    static SheetCell number(double value, int decimals = -1)
    {
        return {Kind::number, value, {}, decimals};
    }
    static SheetCell rate(double value, int decimals = -1)
    {
        return {Kind::rate, value, {}, decimals};
    }
    static SheetCell words(const QString& text) { return {Kind::text, 0, text, -1}; }
};

// A table of one file kind: its name on a sheet's tab, a row of headings, then the rows; what
// both its CSV file and its sheet of the .ods are written from, so that a column is named once.
struct Sheet {
    QString name;
    QStringList header;
    std::vector<std::vector<SheetCell>> rows;
};

#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

// The few parts of an sfnt font file (TrueType) read here; all its numbers are big-endian.
// Nothing outside the file's bounds is read.
namespace SfntFile {

quint32 readUnsigned(const QByteArray& data, qsizetype at, int bytes);
void writeUnsigned(QByteArray& data, qsizetype at, int bytes, quint32 value);

struct Table {
    qsizetype offset;
    qsizetype length;
};

// The table of the four-letter tag ("EBLC", "OS/2"), from the file's table directory.
std::optional<Table> tableOf(const QByteArray& font, const char* tag);

// One bitmap strike, from its record in the EBLC table.
struct Strike {
    qsizetype record;
    int ascent;
    int descent; // below the baseline, as a positive number
    int pixelsPerEm;
};

constexpr qsizetype strikeRecordSize = 48;

std::vector<Strike> strikesOf(const QByteArray& font);

} // namespace SfntFile

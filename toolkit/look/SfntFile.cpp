/*
 * Reads big-endian numbers out of a font file's bytes, finds a table through the directory that
 * starts at byte 12, and lists the bitmap strikes recorded in the EBLC table; tableOf and
 * strikesOf check each range against the file or table size before reading.
 */
#include "look/SfntFile.h"

quint32 SfntFile::readUnsigned(const QByteArray& data, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8U | static_cast<quint8>(data[at + i]);
    return value;
}

void SfntFile::writeUnsigned(QByteArray& data, qsizetype at, int bytes, quint32 value)
{
    // Writes the lowest byte at the last position and works back.
    for (int i = bytes - 1; i >= 0; --i, value >>= 8U)
        data[at + i] = static_cast<char>(value & 0xFFU);
}

std::optional<SfntFile::Table> SfntFile::tableOf(const QByteArray& font, const char* tag)
{
    if (font.size() < 12)
        return {};
    // The table count is the 16-bit number at byte 4; each 16-byte directory entry holds the tag,
    // a checksum, the offset and the length.
    const auto count = static_cast<int>(readUnsigned(font, 4, 2));
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 12 + 16 * qsizetype {i};
        if (entry + 16 > font.size())
            return {};
        if (font.mid(entry, 4) != tag)
            continue;
        const Table table {readUnsigned(font, entry + 8, 4), readUnsigned(font, entry + 12, 4)};
        // A matching table that runs past the file's end fails the whole lookup rather than trying
        // a later entry.
        if (table.offset + table.length > font.size())
            return {};
        return table;
    }
    return {};
}

std::vector<SfntFile::Strike> SfntFile::strikesOf(const QByteArray& font)
{
    std::vector<Strike> strikes;
    const auto eblc = tableOf(font, "EBLC");
    if (!eblc || eblc->length < 8)
        return strikes;
    const quint32 count = readUnsigned(font, eblc->offset + 4, 4);
    for (quint32 k = 0; k < count; ++k) {
        // The 48-byte strike records follow the table's 8-byte header of version and count.
        const qsizetype record = eblc->offset + 8 + strikeRecordSize * k;
        if (record + strikeRecordSize > eblc->offset + eblc->length)
            break;
        // Bytes 16 and 17 are the signed ascender and descender of the horizontal line metrics,
        // and byte 45 is the vertical pixels per em.
        strikes.push_back({record, static_cast<qint8>(font[record + 16]),
            -static_cast<qint8>(font[record + 17]), static_cast<quint8>(font[record + 45])});
    }
    return strikes;
}

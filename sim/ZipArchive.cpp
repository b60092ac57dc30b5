/*
 * Builds a whole zip archive in memory from named byte buffers. Each file gets a local header and
 * its data, deflated when that comes out smaller and stored otherwise. Its CRC, sizes and offset
 * are kept in an Entry so that the central directory can repeat them. The end record that follows
 * gives the directory's size, offset and the file count. Any size or count beyond what the plain
 * format's 16- and 32-bit fields hold returns an empty array.
 */
#include "sim/ZipArchive.h"

#include <QDateTime>

#include <array>
#include <limits>

namespace {

constexpr quint16 versionNeeded = 20; // deflate
constexpr quint16 deflate = 8;
constexpr quint16 store = 0;

// The standard CRC-32 with the reflected polynomial, one byte per step; its 256-entry table is
// built on first use.
quint32 crc32Of(const QByteArray& bytes)
{
    static const auto table = [] {
        std::array<quint32, 256> entries {};
        for (quint32 i = 0; i < entries.size(); ++i) {
            quint32 c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
        return entries;
    }();
    quint32 crc = 0xFFFFFFFFU;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFFU] ^ (crc >> 8);
    return ~crc;
}

// A bare deflate stream: qCompress's output is a 4-byte length, then zlib's 2-byte header, the
// stream and zlib's 4-byte checksum.
QByteArray deflated(const QByteArray& bytes)
{
    const QByteArray wrapped = qCompress(bytes, 9);
    // Drops the leading 6 bytes and the trailing 4, leaving only the raw stream; output of 10
    // bytes or less yields empty and so falls back to storing.
    return wrapped.size() <= 10 ? QByteArray() : wrapped.sliced(6, wrapped.size() - 10);
}

void put16(QByteArray& out, quint16 value)
{
    out.append(static_cast<char>(value & 0xFFU));
    out.append(static_cast<char>(value >> 8));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, static_cast<quint16>(value & 0xFFFFU));
    put16(out, static_cast<quint16>(value >> 16));
}

// Time and date as the format counts them: two-second steps, years from 1980.
std::pair<quint16, quint16> dosTimeAndDate(const QDateTime& when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    if (date.year() < 1980)
        return {0, (1 << 5) | 1};
    // Hours in bits 11 and up, minutes in bits 5 to 10, seconds halved in the low bits: 14:37:59
    // gives (14 << 11) | (37 << 5) | 29.
    return {static_cast<quint16>((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2)),
        static_cast<quint16>(((date.year() - 1980) << 9) | (date.month() << 5) | date.day())};
}

struct Entry {
    quint16 method;
    quint32 crc;
    quint32 packedSize;
    quint32 size;
    quint32 offset;
};

// What the local header and the central directory's record both say of a file.
void putCommonFields(
    QByteArray& out, const Entry& entry, std::pair<quint16, quint16> stamp, const QByteArray& name)
{
    put16(out, versionNeeded);
    put16(out, 0); // flags
    put16(out, entry.method);
    put16(out, stamp.first);
    put16(out, stamp.second);
    put32(out, entry.crc);
    put32(out, entry.packedSize);
    put32(out, entry.size);
    put16(out, static_cast<quint16>(name.size()));
    put16(out, 0); // extra field
}

bool fitsPlainArchive(qsizetype size)
{
    // Strictly below 0xFFFFFFFF, since that value in a size or offset field points to zip64.
    return size >= 0 && static_cast<quint64>(size) < std::numeric_limits<quint32>::max();
}

} // namespace

QByteArray zipArchive(const std::vector<ZipFile>& files)
{
    const auto stamp = dosTimeAndDate(QDateTime::currentDateTime());
    QByteArray out;
    std::vector<Entry> entries;
    for (const ZipFile& file : files) {
        if (!fitsPlainArchive(file.contents.size()) || file.name.size() > 0xFFFF)
            return {};
        QByteArray packed = file.stored ? QByteArray() : deflated(file.contents);
        // Deflate is kept only when it is strictly smaller, so empty contents are always stored.
        const bool deflates = !packed.isEmpty() && packed.size() < file.contents.size();
        if (!deflates)
            packed = file.contents;
        const Entry entry {deflates ? deflate : store, crc32Of(file.contents),
            static_cast<quint32>(packed.size()), static_cast<quint32>(file.contents.size()),
            static_cast<quint32>(out.size())};
        // Local file header signature, followed by the shared fields, the name and the data.
        put32(out, 0x04034B50U);
        putCommonFields(out, entry, stamp, file.name);
        out += file.name;
        out += packed;
        // Checked after each file, so that later offsets still fit in 32 bits.
        if (!fitsPlainArchive(out.size()))
            return {};
        entries.push_back(entry);
    }
    const auto directoryStart = static_cast<quint32>(out.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        put32(out, 0x02014B50U);
        put16(out, versionNeeded); // made by
        putCommonFields(out, entries[i], stamp, files[i].name);
        put16(out, 0); // comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        put32(out, 0); // external attributes
        put32(out, entries[i].offset);
        out += files[i].name;
    }
    // The end record holds the file count in 16 bits and the directory's offset and size in 32
    // bits.
    if (!fitsPlainArchive(out.size()) || files.size() > 0xFFFF)
        return {};
    const auto count = static_cast<quint16>(files.size());
    const auto directorySize = static_cast<quint32>(out.size()) - directoryStart;
    // End of central directory record. With no files it is the whole archive, giving a count of 0
    // and a directory offset of 0.
    put32(out, 0x06054B50U);
    put16(out, 0); // this disk
    put16(out, 0); // the directory's disk
    put16(out, count);
    put16(out, count);
    put32(out, directorySize);
    put32(out, directoryStart);
    put16(out, 0); // comment
    return out;
}

#include "look/ClassicFont.h"

#include "desktop/PixelScale.h"
#include "desktop/StartupFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Found where Wine installs them, through the XDG data folders rather than fontconfig: Debian's
// fontconfig does not list Wine's folder, and rejects the bitmap-only face wherever it is.
constexpr auto sansSerifFile = "ms_sans_serif.ttf";
constexpr auto tahomaFile = "tahoma.ttf";
constexpr int designCharacterHeight = 11;

// --- the few parts of an sfnt file read here (all numbers big-endian) ------------------------

quint32 readUnsigned(const QByteArray& data, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8U | static_cast<quint8>(data[at + i]);
    return value;
}

void writeUnsigned(QByteArray& data, qsizetype at, int bytes, quint32 value)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8U)
        data[at + i] = static_cast<char>(value & 0xFFU);
}

struct Table {
    qsizetype offset;
    qsizetype length;
};

std::optional<Table> tableOf(const QByteArray& font, const char* tag)
{
    if (font.size() < 12)
        return {};
    const auto count = static_cast<int>(readUnsigned(font, 4, 2));
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 12 + 16 * qsizetype {i};
        if (entry + 16 > font.size())
            return {};
        if (font.mid(entry, 4) != tag)
            continue;
        const Table table {readUnsigned(font, entry + 8, 4), readUnsigned(font, entry + 12, 4)};
        if (table.offset + table.length > font.size())
            return {};
        return table;
    }
    return {};
}

// One bitmap strike, from its 48-byte record in the EBLC table.
struct Strike {
    qsizetype record;
    int ascent;
    int descent; // below the baseline, as a positive number
    int pixelsPerEm;
};

constexpr qsizetype strikeRecordSize = 48;

std::vector<Strike> strikesOf(const QByteArray& font)
{
    std::vector<Strike> strikes;
    const auto eblc = tableOf(font, "EBLC");
    if (!eblc || eblc->length < 8)
        return strikes;
    const quint32 count = readUnsigned(font, eblc->offset + 4, 4);
    for (quint32 k = 0; k < count; ++k) {
        const qsizetype record = eblc->offset + 8 + strikeRecordSize * k;
        if (record + strikeRecordSize > eblc->offset + eblc->length)
            break;
        strikes.push_back({record, static_cast<qint8>(font[record + 16]),
            -static_cast<qint8>(font[record + 17]), static_cast<quint8>(font[record + 45])});
    }
    return strikes;
}

// Of a file with several strikes Qt registers only the first; a copy holding just the wanted
// one is registered at that one's size.
QByteArray withOnlyStrike(QByteArray font, const Strike& strike)
{
    const auto eblc = tableOf(font, "EBLC");
    if (!eblc)
        return font;
    const qsizetype first = eblc->offset + 8;
    font.replace(first, strikeRecordSize, font.mid(strike.record, strikeRecordSize));
    writeUnsigned(font, eblc->offset + 4, 4, 1);
    if (const auto ebsc = tableOf(font, "EBSC"); ebsc && ebsc->length >= 8)
        writeUnsigned(font, ebsc->offset + 4, 4, 0);
    return font;
}

QByteArray contentsOf(const char* wineFont)
{
    const QString path = StartupFonts::wineFontFile(QString::fromLatin1(wineFont));
    if (path.isEmpty())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<QFont> registered(const QByteArray& font)
{
    const QStringList families
        = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFontFromData(font));
    if (families.isEmpty())
        return {};
    return QFont(families.first());
}

std::optional<ClassicFont> sansSerifStrike(int characterHeight)
{
    const QByteArray file = contentsOf(sansSerifFile);
    std::optional<Strike> nearest;
    for (const Strike& strike : strikesOf(file)) {
        const int off = std::abs(strike.ascent - characterHeight);
        if (off <= 1 && (!nearest || off < std::abs(nearest->ascent - characterHeight)))
            nearest = strike;
    }
    if (!nearest)
        return {};
    std::optional<QFont> font = registered(withOnlyStrike(file, *nearest));
    if (!font)
        return {};
    font->setPixelSize(nearest->pixelsPerEm);
    return ClassicFont {*font, nearest->ascent + nearest->descent};
}

// A scalable face's text height is its Windows ascent and descent at that size, which is
// what the classic platform measures (Tahoma's own line metrics are smaller).
std::optional<ClassicFont> tahoma(int characterHeight)
{
    const QByteArray file = contentsOf(tahomaFile);
    const auto os2 = tableOf(file, "OS/2");
    const auto head = tableOf(file, "head");
    if (!os2 || os2->length < 78 || !head || head->length < 20)
        return {};
    const auto unitsPerEm = static_cast<int>(readUnsigned(file, head->offset + 18, 2));
    std::optional<QFont> font = unitsPerEm > 0 ? registered(file) : std::nullopt;
    if (!font)
        return {};
    font->setPixelSize(characterHeight);
    const auto scaledMetric = [&](qsizetype at) {
        return PixelScale::mulDiv(
            static_cast<int>(readUnsigned(file, os2->offset + at, 2)), characterHeight, unitsPerEm);
    };
    return ClassicFont {*font, scaledMetric(74) + scaledMetric(76)};
}

// Metrics out of all proportion to the letters (a broken font file) would lay the window out
// at any size, or at none; such a face is passed over for the next one.
bool plausible(int textHeight, int characterHeight)
{
    return textHeight > characterHeight / 2 && textHeight <= 2 * characterHeight;
}

} // namespace

ClassicFont classicFontFor(int dpi, bool strikes)
{
    const int characterHeight
        = PixelScale::mulDiv(designCharacterHeight, dpi, PixelScale::designDpi);
    if (auto strike = strikes ? sansSerifStrike(characterHeight) : std::nullopt;
        strike && plausible(strike->textHeight, characterHeight))
        return *strike;
    if (auto scalable = tahoma(characterHeight);
        scalable && plausible(scalable->textHeight, characterHeight))
        return *scalable;
    std::fprintf(stderr, "Trivanel: no se puede usar %s (instale fonts-wine); se usa otra letra.\n",
        sansSerifFile);
    QFont fallback(QStringLiteral("Sans Serif"));
    fallback.setPixelSize(characterHeight);
    int textHeight = QFontMetrics(fallback).height();
    if (!plausible(textHeight, characterHeight))
        textHeight = PixelScale::mulDiv(
            PixelScale::designTextHeight, characterHeight, designCharacterHeight);
    return {fallback, textHeight};
}

#include "look/ClassicFont.h"

#include "desktop/PixelScale.h"
#include "desktop/StartupFonts.h"
#include "look/SfntFile.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Found where Wine installs its fonts, through the XDG data folders rather than fontconfig:
// Debian's fontconfig does not list Wine's folder, and rejects the bitmap-only face wherever it is.
constexpr auto tahomaFile = "tahoma.ttf";
constexpr int designCharacterHeight = 11;

// Of a file with several strikes Qt registers only the first; a copy holding just the wanted
// one is registered at that one's size.
QByteArray withOnlyStrike(QByteArray font, const SfntFile::Strike& strike)
{
    const auto eblc = SfntFile::tableOf(font, "EBLC");
    if (!eblc)
        return font;
    const qsizetype first = eblc->offset + 8;
    font.replace(
        first, SfntFile::strikeRecordSize, font.mid(strike.record, SfntFile::strikeRecordSize));
    SfntFile::writeUnsigned(font, eblc->offset + 4, 4, 1);
    if (const auto ebsc = SfntFile::tableOf(font, "EBSC"); ebsc && ebsc->length >= 8)
        SfntFile::writeUnsigned(font, ebsc->offset + 4, 4, 0);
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
    const QByteArray file = contentsOf(StartupFonts::sansSerifFile);
    std::optional<SfntFile::Strike> nearest;
    for (const SfntFile::Strike& strike : SfntFile::strikesOf(file)) {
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
    const auto os2 = SfntFile::tableOf(file, "OS/2");
    const auto head = SfntFile::tableOf(file, "head");
    if (!os2 || os2->length < 78 || !head || head->length < 20)
        return {};
    const auto unitsPerEm = static_cast<int>(SfntFile::readUnsigned(file, head->offset + 18, 2));
    std::optional<QFont> font = unitsPerEm > 0 ? registered(file) : std::nullopt;
    if (!font)
        return {};
    font->setPixelSize(characterHeight);
    const auto scaledMetric = [&](qsizetype at) {
        return PixelScale::mulDiv(
            static_cast<int>(SfntFile::readUnsigned(file, os2->offset + at, 2)), characterHeight,
            unitsPerEm);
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
        StartupFonts::sansSerifFile);
    QFont fallback(QStringLiteral("Sans Serif"));
    fallback.setPixelSize(characterHeight);
    int textHeight = QFontMetrics(fallback).height();
    if (!plausible(textHeight, characterHeight))
        textHeight = PixelScale::mulDiv(
            PixelScale::designTextHeight, characterHeight, designCharacterHeight);
    return {fallback, textHeight};
}

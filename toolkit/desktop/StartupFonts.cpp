#include "desktop/StartupFonts.h"

#include "desktop/EarlierFontFiles.h"

#include <QByteArray>
#include <QStandardPaths>

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <memory>
#include <string>
#include <unordered_set>

namespace {

using Config = std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)>;

// A family as fontconfig compares it, case and blanks aside (ASCII case: what family names
// differ in), into a buffer used again for each of thousands of faces.
const std::string& comparable(const FcChar8* family, std::string& buffer)
{
    buffer.clear();
    for (const FcChar8* c = family; *c != 0; ++c) {
        if (*c != ' ')
            buffer.push_back(static_cast<char>(std::tolower(*c)));
    }
    return buffer;
}

// The faces of the families the rules name for the pattern: the face fontconfig matches is
// among them wherever one of those families is installed, and matching them alone spares
// matching thousands of faces, which would cost more than all the rest of the font work.
FcFontSet* facesNamedBy(FcConfig* config, FcPattern* pattern)
{
    std::unordered_set<std::string> named;
    std::string buffer;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        named.insert(comparable(family, buffer));
    FcFontSet* faces = FcFontSetCreate();
    const FcFontSet* installed = FcConfigGetFonts(config, FcSetSystem);
    for (int k = 0; installed && k < installed->nfont; ++k) {
        FcPattern* face = installed->fonts[k];
        for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
            if (named.count(comparable(family, buffer)) > 0) {
                FcPatternReference(face);
                FcFontSetAdd(faces, face);
                break;
            }
        }
    }
    return faces;
}

// The family fontconfig gives for "sans-serif" under the system's rules and fonts.
QByteArray sansSerifFamily(FcConfig* config)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcFontSet* candidates = facesNamedBy(config, pattern);
    FcResult result = FcResultNoMatch;
    QByteArray family;
    if (FcPattern* match = FcFontSetMatch(config, &candidates, 1, pattern, &result)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            family = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    FcFontSetDestroy(candidates);
    FcPatternDestroy(pattern);
    return family;
}

// Fontconfig's own selection: the family's faces accepted, every other one rejected. The
// system's rules still apply to what is accepted.
QByteArray onlyFacesOf(const QByteArray& family)
{
    return "<fontconfig><selectfont><acceptfont><pattern><patelt name=\"family\"><string>"
        + QString::fromUtf8(family).toHtmlEscaped().toUtf8()
        + "</string></patelt></pattern></acceptfont><rejectfont><pattern/></rejectfont>"
          "</selectfont></fontconfig>";
}

} // namespace

QString StartupFonts::wineFontFile(const QString& fileName)
{
    return QStandardPaths::locate(
        QStandardPaths::GenericDataLocation, QStringLiteral("wine/fonts/") + fileName);
}

// Built in memory at every start from the system's configuration and its caches, which are
// only read: the caches of the folders it lists are fontconfig's own, kept up to date by the
// system. Any doubt leaves the system's configuration in place, which shows the same faces,
// only more slowly.
void StartupFonts::usePrivateConfiguration()
{
    EarlierFontFiles::remove();
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE")
        || qEnvironmentVariableIsSet("FONTCONFIG_PATH"))
        return;
    if (wineFontFile(QString::fromLatin1(sansSerifFile)).isEmpty())
        return;
    // Not FcInitLoadConfigAndFonts, which also parses every configuration the system offers
    // but does not use, for their descriptions.
    const Config config(FcConfigCreate(), FcConfigDestroy);
    if (!config || FcConfigParseAndLoad(config.get(), nullptr, FcFalse) == FcFalse
        || FcConfigBuildFonts(config.get()) == FcFalse)
        return;
    const QByteArray family = sansSerifFamily(config.get());
    if (family.isEmpty())
        return;
    const QByteArray selection = onlyFacesOf(family);
    if (FcConfigParseAndLoadFromMemory(
            config.get(), reinterpret_cast<const FcChar8*>(selection.constData()), FcFalse)
            == FcFalse
        || FcConfigBuildFonts(config.get()) == FcFalse)
        return;
    const FcFontSet* faces = FcConfigGetFonts(config.get(), FcSetSystem);
    if (faces && faces->nfont > 0)
        FcConfigSetCurrent(config.get()); // holds a reference of its own
}

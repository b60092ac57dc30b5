#include "platform/StartupFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QXmlStreamReader>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

namespace {

constexpr auto bitmapFace = "ms_sans_serif.ttf";

// The folders a configuration file lists, in order.
QStringList foldersListedIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList folders;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"dir")
            folders << xml.readElementText();
    }
    return xml.hasError() ? QStringList() : folders;
}

// Our folder of links still stands for the faces: none gone, none replaced since (fontconfig
// knows a folder's faces by the folder's own time of change, which a new file behind a link
// does not touch).
bool linksStillHold(const QString& folder)
{
    const QFileInfo self(folder);
    const QFileInfoList links = QDir(folder).entryInfoList(QDir::Files | QDir::System);
    return self.isDir() && !links.isEmpty()
        && std::all_of(links.begin(), links.end(), [&](const QFileInfo& link) {
               return link.isSymLink() && link.exists()
                   && QFileInfo(link.symLinkTarget()).metadataChangeTime() <= self.lastModified();
           });
}

// The sans serif's folder may hold thousands of faces (all of Noto's are in one): its family's
// files are linked from a folder of our own, so that fontconfig reads just them.
bool link(const QString& folder, const QStringList& files)
{
    QDir links(folder);
    if (!links.removeRecursively() || !QDir().mkpath(folder))
        return false;
    return std::all_of(files.begin(), files.end(), [&](const QString& file) {
        return QFile::link(file, links.filePath(QFileInfo(file).fileName()));
    });
}

QString fromFc(const FcChar8* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

struct SystemFonts {
    QStringList sansSerifFiles; // of its family, in its folder
    QString rulesFolder; // conf.d: hinting, aliases, what to reject
    QStringList cacheFolders;
};

// The files of one family under a folder, as fontconfig lists them.
QStringList filesOfFamily(FcConfig* config, const FcChar8* family, const QString& folder)
{
    QStringList files;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, family);
    FcObjectSet* fileOnly = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet* fonts = FcFontList(config, pattern, fileOnly)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch
                && fromFc(file).startsWith(folder + u'/'))
                files << fromFc(file);
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(fileOnly);
    FcPatternDestroy(pattern);
    files.sort();
    files.removeDuplicates();
    return files;
}

// Asked of the system's configuration once, when our own file is written: the files of the
// family fontconfig gives for "sans-serif", from that face's folder, where the system's rules
// live and where its caches are.
SystemFonts askSystem()
{
    SystemFonts found;
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(
        FcInitLoadConfigAndFonts(), FcConfigDestroy);
    if (!config)
        return found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config.get(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config.get(), pattern, &result)) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch
            && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
            found.sansSerifFiles
                = filesOfFamily(config.get(), family, QFileInfo(fromFc(file)).absolutePath());
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);

    if (FcStrList* files = FcConfigGetConfigFiles(config.get())) {
        for (FcChar8* file = FcStrListNext(files); file && found.rulesFolder.isEmpty();
             file = FcStrListNext(files)) {
            const QFileInfo info(fromFc(file));
            if (info.dir().dirName() == u"conf.d")
                found.rulesFolder = info.absolutePath();
        }
        FcStrListDone(files);
    }
    if (FcStrList* caches = FcConfigGetCacheDirs(config.get())) {
        for (FcChar8* folder = FcStrListNext(caches); folder; folder = FcStrListNext(caches))
            found.cacheFolders << fromFc(folder);
        FcStrListDone(caches);
    }
    return found;
}

QString element(const char* name, const QString& text)
{
    return QStringLiteral("  <%1>%2</%1>\n").arg(QLatin1String(name), text.toHtmlEscaped());
}

bool write(const QString& path, const QStringList& folders, const SystemFonts& system)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                  "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                  "<!-- Trivanel's faces under the system's rules; written by "
                                  "the game, deleted safely. -->\n"
                                  "<fontconfig>\n");
    for (const QString& folder : folders)
        text += element("dir", folder);
    text += QStringLiteral("  <include ignore_missing=\"yes\">%1</include>\n")
                .arg(system.rulesFolder.toHtmlEscaped());
    for (const QString& cache : system.cacheFolders)
        text += element("cachedir", cache);
    text += QStringLiteral("</fontconfig>\n");

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size()
        && file.commit();
}

} // namespace

QString StartupFonts::wineFontFile(const QString& fileName)
{
    return QStandardPaths::locate(
        QStandardPaths::GenericDataLocation, QStringLiteral("wine/fonts/") + fileName);
}

// Found once and kept in the cache folder: later starts only check that the faces are still
// there. Any doubt (a folder gone, the system's answer incomplete) leaves the system's
// configuration in place, which shows the same faces, only more slowly.
void StartupFonts::usePrivateConfiguration()
{
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE")
        || qEnvironmentVariableIsSet("FONTCONFIG_PATH"))
        return;
    const QString face = wineFontFile(QString::fromLatin1(bitmapFace));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (face.isEmpty() || cache.isEmpty())
        return;
    const QString wineFolder = QFileInfo(face).absolutePath();
    const QString path = cache + QStringLiteral("/trivanel/fonts.conf");
    const QString sansSerifLinks = cache + QStringLiteral("/trivanel/sans-serif");
    const QStringList folders {wineFolder, sansSerifLinks};

    if (foldersListedIn(path) != folders || !linksStillHold(sansSerifLinks)) {
        const SystemFonts system = askSystem();
        if (system.sansSerifFiles.isEmpty() || system.rulesFolder.isEmpty()
            || system.cacheFolders.isEmpty())
            return;
        if (!link(sansSerifLinks, system.sansSerifFiles) || !write(path, folders, system))
            return;
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}

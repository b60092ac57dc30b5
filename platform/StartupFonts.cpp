#include "platform/StartupFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QXmlStreamReader>

#include <fontconfig/fontconfig.h>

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

QString fromFc(const FcChar8* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

struct SystemFonts {
    QString sansSerifFolder;
    QString rulesFolder; // conf.d: hinting, aliases, what to reject
    QStringList cacheFolders;
};

// Asked of the system's configuration once, when our own file is written: the folder of the
// face fontconfig gives for "sans-serif", where its rules live and where its caches are.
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
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            found.sansSerifFolder = QFileInfo(fromFc(file)).absolutePath();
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

// Found once and kept in the cache folder: later starts only check that the folders are still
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

    QStringList folders = foldersListedIn(path);
    const bool stillThere
        = folders.size() == 2 && folders.front() == wineFolder && QFileInfo(folders.back()).isDir();
    if (!stillThere) {
        const SystemFonts system = askSystem();
        if (system.sansSerifFolder.isEmpty() || system.rulesFolder.isEmpty()
            || system.cacheFolders.isEmpty())
            return;
        folders = QStringList {wineFolder, system.sansSerifFolder};
        if (!write(path, folders, system))
            return;
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
}

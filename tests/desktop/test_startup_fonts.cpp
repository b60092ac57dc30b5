// The private font configuration: made in memory where the faces are, left out where they are
// not or where the user chose a configuration; what earlier versions wrote is removed only when
// it is theirs, and nothing is written.
#include "desktop/StartupFonts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace {

using Config = std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)>;

// Someone else, where the test may hand files over (as root); else the files stay ours, which
// earlier versions deleted and overwrote just the same.
constexpr uid_t nobody = 65534;

QString fromFc(const FcChar8* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// The sans serif's face: family and file.
QPair<QString, QString> sansSerifOf(FcConfig* config)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    QPair<QString, QString> face;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* name = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch
            && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            face = {fromFc(name), fromFc(file)};
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return face;
}

// Every face a configuration gives (null: the current one, as Qt asks), as file and families.
QList<QPair<QString, QStringList>> facesOf(FcConfig* config)
{
    QList<QPair<QString, QStringList>> faces;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* wanted = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
    if (FcFontSet* fonts = FcFontList(config, all, wanted)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file);
            QStringList families;
            FcChar8* family = nullptr;
            for (int k = 0;
                 FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
                families << fromFc(family);
            faces.append({file ? fromFc(file) : QString(), families});
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(wanted);
    FcPatternDestroy(all);
    return faces;
}

// A start as far as fonts go: the configuration made, then read as Qt reads it.
void start()
{
    StartupFonts::usePrivateConfiguration();
    facesOf(nullptr);
    sansSerifOf(nullptr);
}

// All there is under a folder, links not followed: name, kind, owner, mode, size, time,
// and where a link leads.
QStringList treeOf(const QString& root)
{
    QStringList entries;
    const auto describe = [&](const QString& path) {
        struct stat info { };
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return;
        entries << QStringLiteral("%1 %2 %3 %4 %5 %6.%7 %8")
                       .arg(path)
                       .arg(info.st_mode, 0, 8)
                       .arg(info.st_uid)
                       .arg(info.st_nlink)
                       .arg(info.st_size)
                       .arg(info.st_mtim.tv_sec)
                       .arg(info.st_mtim.tv_nsec)
                       .arg(QFileInfo(path).symLinkTarget());
    };
    describe(root);
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        describe(it.next());
    entries.sort();
    return entries;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

void handOver(const QString& path)
{
    [[maybe_unused]] const int handed
        = ::lchown(QFile::encodeName(path).constData(), nobody, nobody);
}

} // namespace

class TestStartupFonts : public QObject {
    Q_OBJECT

private slots:
    // Qt frees the current configuration at exit; here nothing else would, and the leak checker
    // cannot follow the offsets fontconfig keeps instead of pointers.
    void cleanupTestCase() { FcFini(); }

    void init()
    {
        qunsetenv("FONTCONFIG_FILE");
        qunsetenv("FONTCONFIG_PATH");
        cache_ = std::make_unique<QTemporaryDir>();
        QVERIFY(cache_->isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_->path()));
    }

    void cleanup()
    {
        qunsetenv("FONTCONFIG_FILE");
        qunsetenv("XDG_DATA_DIRS");
        qunsetenv("XDG_DATA_HOME");
        if (home_)
            qputenv("HOME", *home_);
        QDir::setCurrent(QDir::tempPath());
    }

    // The sans serif's folder can hold many other families (all of Noto's share one): they
    // stay out, and the system still gives the same sans serif.
    void holdsOnlyTheSansSerifsFamily()
    {
        if (StartupFonts::wineFontFile(QString::fromLatin1(StartupFonts::sansSerifFile)).isEmpty())
            QSKIP("fonts-wine is not installed");
        const Config system(FcInitLoadConfigAndFonts(), FcConfigDestroy);
        const auto [family, file] = sansSerifOf(system.get());
        QVERIFY(!family.isEmpty());
        StartupFonts::usePrivateConfiguration();
        QCOMPARE(sansSerifOf(nullptr), qMakePair(family, file));
        const auto faces = facesOf(nullptr);
        QVERIFY(!faces.isEmpty());
        for (const auto& [face, families] : faces)
            QVERIFY2(families.contains(family), qPrintable(face));
        QVERIFY(facesOf(system.get()).size() > faces.size());
        QVERIFY(!qEnvironmentVariableIsSet("FONTCONFIG_FILE"));
    }

    // Where the cache folder is, or whether there is one, nothing is written: not to the home
    // or the current folder, nor among fontconfig's caches.
    void writesNothing_data()
    {
        QTest::addColumn<QString>("home"); // empty: unset
        QTest::addColumn<QString>(
            "cache"); // XDG_CACHE_HOME, under the scratch folder; empty: unset
        QTest::newRow("empty home") << QStringLiteral("home") << QString();
        QTest::newRow("cache folder named") << QStringLiteral("home") << QStringLiteral("cache");
        QTest::newRow("relative cache folder")
            << QStringLiteral("home") << QStringLiteral("relative");
        QTest::newRow("no home") << QString() << QString();
    }

    void writesNothing()
    {
        QFETCH(QString, home);
        QFETCH(QString, cache);
        QTemporaryDir scratch;
        QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("home")));
        QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("current")));
        QVERIFY(QDir::setCurrent(scratch.filePath(QStringLiteral("current"))));
        home_ = qgetenv("HOME");
        if (home.isEmpty())
            qunsetenv("HOME");
        else
            qputenv("HOME", QFile::encodeName(scratch.filePath(home)));
        if (cache.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else if (cache == u"relative")
            qputenv("XDG_CACHE_HOME", "relative");
        else
            qputenv("XDG_CACHE_HOME", QFile::encodeName(scratch.filePath(cache)));
        const QStringList places {
            scratch.path(), QStringLiteral("/var/cache/fontconfig"), QStringLiteral("/.cache")};
        QList<QStringList> before;
        for (const QString& place : places)
            before << treeOf(place);
        start();
        for (qsizetype i = 0; i < places.size(); ++i)
            QCOMPARE(treeOf(places[i]), before[i]);
    }

    // Links planted where earlier versions kept their files, to another user's files: neither
    // is followed, and both links and what they lead to are left as they are.
    void leavesPlantedLinksAlone_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("links folder") << QStringLiteral("trivanel/sans-serif");
        QTest::newRow("configuration file") << QStringLiteral("trivanel/fonts.conf");
        QTest::newRow("own folder") << QStringLiteral("trivanel");
    }

    void leavesPlantedLinksAlone()
    {
        QFETCH(QString, planted);
        QTemporaryDir theirs;
        const QString documents = theirs.filePath(QStringLiteral("docs"));
        QVERIFY(QDir().mkpath(documents));
        for (const char* name : {"carta.txt", "fonts.conf", "sans-serif"})
            write(QDir(documents).filePath(QString::fromLatin1(name)), "de otro usuario\n");
        for (const QString& path : QDir(documents).entryList(QDir::Files))
            handOver(QDir(documents).filePath(path));
        handOver(documents);
        const QString target = planted.endsWith(u"fonts.conf")
            ? QDir(documents).filePath(QStringLiteral("carta.txt"))
            : documents;
        const QString link = cache_->filePath(planted);
        QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
        QVERIFY(QFile::link(target, link));
        const QStringList before = treeOf(theirs.path());
        const QStringList cacheBefore = treeOf(cache_->path());

        start();
        QCOMPARE(treeOf(theirs.path()), before);
        QCOMPARE(treeOf(cache_->path()), cacheBefore);
        QCOMPARE(contentsOf(QDir(documents).filePath(QStringLiteral("carta.txt"))),
            QByteArray("de otro usuario\n"));
    }

    // Exactly what earlier versions wrote goes, and fontconfig's cache of their links folder
    // with it.
    void removesWhatEarlierVersionsWrote()
    {
        const Config system(FcInitLoadConfigAndFonts(), FcConfigDestroy);
        const auto [family, file] = sansSerifOf(system.get());
        const QString links = earlierVersionsFiles(system.get(), family, file);
        const Config theirs(FcConfigCreate(), FcConfigDestroy);
        QVERIFY(FcConfigParseAndLoad(theirs.get(),
            reinterpret_cast<const FcChar8*>(
                QFile::encodeName(cache_->filePath(QStringLiteral("trivanel/fonts.conf")))
                    .constData()),
            FcTrue));
        QVERIFY(FcConfigBuildFonts(theirs.get()));
        FcChar8* cacheFile = nullptr;
        FcCache* linksCache
            = FcDirCacheLoad(reinterpret_cast<const FcChar8*>(QFile::encodeName(links).constData()),
                theirs.get(), &cacheFile);
        QVERIFY(linksCache);
        FcDirCacheUnload(linksCache);
        const QString linksCacheFile = fromFc(cacheFile);
        FcStrFree(cacheFile);
        QVERIFY(QFileInfo::exists(linksCacheFile));

        start();
        QVERIFY2(!QFileInfo::exists(cache_->filePath(QStringLiteral("trivanel"))),
            qPrintable(treeOf(cache_->path()).join(u'\n')));
        QVERIFY(!QFileInfo::exists(linksCacheFile));
        QVERIFY(QFileInfo::exists(file));
    }

    // Anything that is not exactly theirs is left, all of it or the part in doubt.
    void leavesWhatItDoesNotKnow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("configurationStays");
        QTest::addColumn<bool>("linksStay");
        QTest::newRow("a file beside the links") << QStringLiteral("file beside") << false << true;
        QTest::newRow("a link named otherwise") << QStringLiteral("renamed link") << false << true;
        QTest::newRow("a relative link") << QStringLiteral("relative link") << false << true;
        QTest::newRow("an edited configuration") << QStringLiteral("edited") << true << false;
        QTest::newRow("a second name for the configuration")
            << QStringLiteral("hard link") << true << false;
        QTest::newRow("a folder others may write") << QStringLiteral("shared") << true << true;
    }

    void leavesWhatItDoesNotKnow()
    {
        QFETCH(QString, change);
        QFETCH(bool, configurationStays);
        QFETCH(bool, linksStay);
        const Config system(FcInitLoadConfigAndFonts(), FcConfigDestroy);
        const auto [family, file] = sansSerifOf(system.get());
        const QString links = earlierVersionsFiles(system.get(), family, file);
        const QString configuration = cache_->filePath(QStringLiteral("trivanel/fonts.conf"));
        const QDir linksFolder(links);
        if (change == u"file beside") {
            write(linksFolder.filePath(QStringLiteral("notas.txt")), "mías\n");
        } else if (change == u"renamed link") {
            QVERIFY(QFile::link(file, linksFolder.filePath(QStringLiteral("otra.ttf"))));
        } else if (change == u"relative link") {
            const QString name = linksFolder.entryList(QDir::Files | QDir::System).value(0);
            QVERIFY(QFile::remove(linksFolder.filePath(name)));
            QVERIFY(QFile::link(name, linksFolder.filePath(name)));
        } else if (change == u"edited") {
            QByteArray edited = contentsOf(configuration);
            edited.replace("</fontconfig>", "  <alias><family>mía</family></alias>\n</fontconfig>");
            write(configuration, edited);
        } else if (change == u"hard link") {
            QCOMPARE(
                ::link(QFile::encodeName(configuration).constData(),
                    QFile::encodeName(cache_->filePath(QStringLiteral("mío.conf"))).constData()),
                0);
        } else {
            QVERIFY(QFile::setPermissions(cache_->filePath(QStringLiteral("trivanel")),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                    | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                    | QFile::ExeOther));
        }
        const QStringList configurationBefore = treeOf(configuration);
        const QStringList linksBefore = treeOf(links);

        start();
        QCOMPARE(treeOf(configuration), configurationStays ? configurationBefore : QStringList());
        QCOMPARE(treeOf(links), linksStay ? linksBefore : QStringList());
    }

    void leavesTheSystemsWithoutWinesFonts()
    {
        QTemporaryDir empty;
        qputenv("XDG_DATA_HOME", QFile::encodeName(empty.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(empty.path()));
        QCOMPARE(StartupFonts::wineFontFile(QString::fromLatin1(StartupFonts::sansSerifFile)),
            QString());
        FcConfig* before = FcConfigGetCurrent();
        StartupFonts::usePrivateConfiguration();
        QCOMPARE(FcConfigGetCurrent(), before);
    }

    void leavesTheUsersOwnConfiguration()
    {
        FcConfig* before = FcConfigGetCurrent();
        qputenv("FONTCONFIG_FILE", "/home/someone/fonts.conf");
        StartupFonts::usePrivateConfiguration();
        QCOMPARE(
            qEnvironmentVariable("FONTCONFIG_FILE"), QStringLiteral("/home/someone/fonts.conf"));
        QCOMPARE(FcConfigGetCurrent(), before);
    }

private:
    // As the last of those versions left them in the cache folder (Wine's folder left out of
    // the configuration, so that reading it writes no cache of Wine's folder): the configuration
    // over the links folder, and a link to each file of the sans serif's family in
    // its folder. Returns the links folder.
    QString earlierVersionsFiles(FcConfig* system, const QString& family, const QString& file)
    {
        QString links = cache_->filePath(QStringLiteral("trivanel/sans-serif"));
        if (!QDir().mkpath(links))
            return links;
        const QString folder = QFileInfo(file).absolutePath();
        for (const auto& [face, families] : facesOf(system)) {
            if (families.contains(family) && QFileInfo(face).absolutePath() == folder)
                QFile::link(face, QDir(links).filePath(QFileInfo(face).fileName()));
        }
        QByteArray text = "<?xml version=\"1.0\"?>\n"
                          "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                          "<!-- Trivanel's faces under the system's rules; written by the "
                          "game, deleted safely. -->\n"
                          "<fontconfig>\n";
        text += "  <dir>" + QFile::encodeName(links) + "</dir>\n";
        text += "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n";
        if (FcStrList* caches = FcConfigGetCacheDirs(system)) {
            for (FcChar8* cache = FcStrListNext(caches); cache; cache = FcStrListNext(caches))
                text += "  <cachedir>" + QByteArray(reinterpret_cast<const char*>(cache))
                    + "</cachedir>\n";
            FcStrListDone(caches);
        }
        text += "</fontconfig>\n";
        write(cache_->filePath(QStringLiteral("trivanel/fonts.conf")), text);
        return links;
    }

    std::unique_ptr<QTemporaryDir> cache_;
    std::optional<QByteArray> home_;
};

QTEST_GUILESS_MAIN(TestStartupFonts)
#include "test_startup_fonts.moc"

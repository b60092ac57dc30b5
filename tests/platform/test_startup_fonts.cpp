// The private font configuration: written where the faces are, left out where they are not or
// where the user chose a configuration.
#include "platform/StartupFonts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fontconfig/fontconfig.h>
#include <sys/time.h>

#include <array>
#include <memory>

namespace {

using Config = std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)>;

// fontconfig strings are UTF-8 bytes held as FcChar8; this turns one into a QString.
QString fromFc(const FcChar8* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// Asks a configuration which family it gives for sans-serif, with the same steps an application's
// match takes: the configuration's rules, then defaults, then FcFontMatch. It returns an empty
// string if nothing matches or the match has no family, and destroys both patterns before
// returning.
QString sansSerifFamily(FcConfig* config)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    QString family;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            family = fromFc(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}

// Every face a configuration gives, as file and first family name.
QList<QPair<QString, QString>> facesOf(FcConfig* config)
{
    QList<QPair<QString, QString>> faces;
    // An empty pattern matches every font, and the object set keeps only file and family; a face
    // lacking either gets an empty string there.
    FcPattern* all = FcPatternCreate();
    FcObjectSet* wanted = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
    if (FcFontSet* fonts = FcFontList(config, all, wanted)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* file = nullptr;
            FcChar8* family = nullptr;
            FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file);
            FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family);
            faces.append({file ? fromFc(file) : QString(), family ? fromFc(family) : QString()});
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(wanted);
    FcPatternDestroy(all);
    return faces;
}

} // namespace

class TestStartupFonts : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Cleared so usePrivateConfiguration does not treat a value left by an earlier test as the
        // user's own file, which it leaves untouched.
        qunsetenv("FONTCONFIG_FILE");
        qunsetenv("FONTCONFIG_PATH");
        cache_ = std::make_unique<QTemporaryDir>(); // each test starts without a file
        QVERIFY(cache_->isValid());
        // The private configuration is written under XDG_CACHE_HOME, here as trivanel/fonts.conf
        // in the new folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_->path()));
    }

    void cleanup()
    {
        // usePrivateConfiguration sets FONTCONFIG_FILE in the process, and two tests point the
        // data folders elsewhere; clearing them gives the next test the system's search again.
        qunsetenv("FONTCONFIG_FILE");
        qunsetenv("XDG_DATA_DIRS");
        qunsetenv("XDG_DATA_HOME");
    }

    void listsTheFoldersOfTheFaces()
    {
        // An empty path means the face was not found, and each test that needs it skips.
        const QString face = StartupFonts::wineFontFile(QStringLiteral("ms_sans_serif.ttf"));
        if (face.isEmpty())
            QSKIP("fonts-wine is not installed");
        StartupFonts::usePrivateConfiguration();
        const QString path = qEnvironmentVariable("FONTCONFIG_FILE");
        QCOMPARE(path, cache_->filePath(QStringLiteral("trivanel/fonts.conf")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("<dir>" + QFile::encodeName(QFileInfo(face).absolutePath())),
            text.constData());
        // Besides the face's own folder, the file lists trivanel/sans-serif, a folder of links for
        // the sans serif family, and a cachedir for fontconfig's cache.
        QVERIFY(text.contains(
            "<dir>" + QFile::encodeName(cache_->filePath(QStringLiteral("trivanel/sans-serif")))));
        QVERIFY(text.contains("<cachedir>"));

        // A second start reuses the file as it stands.
        qunsetenv("FONTCONFIG_FILE");
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        // A marker at the end shows whether the file gets rewritten.
        file.write("<!-- kept -->\n");
        file.close();
        StartupFonts::usePrivateConfiguration();
        QCOMPARE(qEnvironmentVariable("FONTCONFIG_FILE"), path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The marker survives, so a file that still holds is reused as it stands.
        QVERIFY(file.readAll().endsWith("<!-- kept -->\n"));
    }

    // The sans serif's folder can hold many other families (all of Noto's share one): they
    // stay out, and the system still gives the same sans serif.
    void holdsOnlyWinesFacesAndTheSansSerifsFamily()
    {
        const QString face = StartupFonts::wineFontFile(QStringLiteral("ms_sans_serif.ttf"));
        if (face.isEmpty())
            QSKIP("fonts-wine is not installed");
        // Loaded while FONTCONFIG_FILE is unset, so this is the system's configuration and its
        // sans serif family.
        const Config system(FcInitLoadConfigAndFonts(), FcConfigDestroy);
        const QString family = sansSerifFamily(system.get());
        StartupFonts::usePrivateConfiguration();
        const Config own(FcConfigCreate(), FcConfigDestroy);
        // The private file is parsed into a fresh configuration by path, and fonts are then built
        // from the folders it lists.
        QVERIFY(FcConfigParseAndLoad(own.get(),
            reinterpret_cast<const FcChar8*>(qgetenv("FONTCONFIG_FILE").constData()), FcTrue));
        QVERIFY(FcConfigBuildFonts(own.get()));
        QCOMPARE(sansSerifFamily(own.get()), family);
        const QString wineFolder = QFileInfo(face).absolutePath() + u'/';
        int ofTheFamily = 0;
        for (const auto& [file, faceFamily] : facesOf(own.get())) {
            // Every face must come from the face's folder or belong to the system's sans serif
            // family, and at least one of that family must be present.
            QVERIFY2(file.startsWith(wineFolder) || faceFamily == family, qPrintable(file));
            ofTheFamily += faceFamily == family ? 1 : 0;
        }
        QVERIFY(ofTheFamily > 0);
    }

    // What no longer holds is found anew: a file of an earlier version listing the sans serif's
    // own folder, a face gone from behind its link, a face replaced after the links were made.
    void findsTheFacesAnew_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("earlier version") << QStringLiteral("earlier version");
        QTest::newRow("face gone") << QStringLiteral("face gone");
        QTest::newRow("face replaced") << QStringLiteral("face replaced");
    }

    void findsTheFacesAnew()
    {
        QFETCH(QString, change);
        const QString face = StartupFonts::wineFontFile(QStringLiteral("ms_sans_serif.ttf"));
        if (face.isEmpty())
            QSKIP("fonts-wine is not installed");
        StartupFonts::usePrivateConfiguration();
        const QString path = qEnvironmentVariable("FONTCONFIG_FILE");
        const QString links = cache_->filePath(QStringLiteral("trivanel/sans-serif"));
        // Names of the links the first call made, compared after the second call makes them again.
        const QStringList linked = QDir(links).entryList(QDir::Files);
        QVERIFY(!linked.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();
        if (change == u"earlier version") {
            QByteArray earlier = written;
            // Swaps the link folder for the real folder of the first linked face, found through
            // canonicalPath, giving a file that lists the sans serif's own folder.
            earlier.replace(QFile::encodeName(links),
                QFile::encodeName(QFileInfo(QDir(links).filePath(linked.front())).canonicalPath()));
            QVERIFY(earlier != written);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write(earlier) == earlier.size());
            file.close();
        } else if (change == u"face gone") {
            // QFile::link(target, name) makes gone.ttf in the link folder point to a file that
            // does not exist.
            QVERIFY(QFile::link(cache_->filePath(QStringLiteral("gone.ttf")),
                QDir(links).filePath(QStringLiteral("gone.ttf"))));
        } else {
            // Sets the link folder's access and modification times to 1000 seconds after the
            // epoch, older than any face, so the faces look replaced after the links were made.
            const std::array<timeval, 2> longAgo {{{1000, 0}, {1000, 0}}};
            QVERIFY(::utimes(QFile::encodeName(links).constData(), longAgo.data()) == 0);
        }
        qunsetenv("FONTCONFIG_FILE");
        StartupFonts::usePrivateConfiguration();
        QCOMPARE(qEnvironmentVariable("FONTCONFIG_FILE"), path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // After each of the three changes, the file and the link set come back as first written.
        // QDir::System also lists broken links, so a dangling gone.ttf would show here.
        QCOMPARE(file.readAll(), written);
        QCOMPARE(QDir(links).entryList(QDir::Files | QDir::System), linked);
        // The link folder was made anew, so its time is past 1000 again.
        QVERIFY(QFileInfo(links).lastModified().toSecsSinceEpoch() > 1000);
    }

    void leavesTheSystemsWithoutWinesFonts()
    {
        QTemporaryDir empty;
        // With both data folders empty no face can be found, and no private configuration is set.
        qputenv("XDG_DATA_HOME", QFile::encodeName(empty.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(empty.path()));
        QCOMPARE(StartupFonts::wineFontFile(QStringLiteral("ms_sans_serif.ttf")), QString());
        StartupFonts::usePrivateConfiguration();
        QVERIFY(!qEnvironmentVariableIsSet("FONTCONFIG_FILE"));
    }

    void leavesTheUsersOwnConfiguration()
    {
        // A FONTCONFIG_FILE set before the call is the user's choice and stays as it is.
        qputenv("FONTCONFIG_FILE", "/home/someone/fonts.conf");
        StartupFonts::usePrivateConfiguration();
        QCOMPARE(
            qEnvironmentVariable("FONTCONFIG_FILE"), QStringLiteral("/home/someone/fonts.conf"));
    }

private:
    // Replaced in each init, which deletes the previous folder and everything written in it.
    std::unique_ptr<QTemporaryDir> cache_;
};

QTEST_GUILESS_MAIN(TestStartupFonts)
#include "test_startup_fonts.moc"

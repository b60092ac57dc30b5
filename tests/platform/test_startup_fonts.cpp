// The private font configuration: written where the faces are, left out where they are not or
// where the user chose a configuration.
#include "platform/StartupFonts.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestStartupFonts : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        qunsetenv("FONTCONFIG_FILE");
        qunsetenv("FONTCONFIG_PATH");
        QVERIFY(cache_.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
    }

    void cleanup()
    {
        qunsetenv("FONTCONFIG_FILE");
        qunsetenv("XDG_DATA_DIRS");
        qunsetenv("XDG_DATA_HOME");
    }

    void listsTheFoldersOfTheFaces()
    {
        const QString face = StartupFonts::wineFontFile(QStringLiteral("ms_sans_serif.ttf"));
        if (face.isEmpty())
            QSKIP("fonts-wine is not installed");
        StartupFonts::usePrivateConfiguration();
        const QString path = qEnvironmentVariable("FONTCONFIG_FILE");
        QCOMPARE(path, cache_.filePath(QStringLiteral("trivanel/fonts.conf")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("<dir>" + QFile::encodeName(QFileInfo(face).absolutePath())),
            text.constData());
        QVERIFY(text.contains("<cachedir>"));

        // A second start reuses the file as it stands.
        qunsetenv("FONTCONFIG_FILE");
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write("<!-- kept -->\n");
        file.close();
        StartupFonts::usePrivateConfiguration();
        QCOMPARE(qEnvironmentVariable("FONTCONFIG_FILE"), path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith("<!-- kept -->\n"));
    }

    void leavesTheSystemsWithoutWinesFonts()
    {
        QTemporaryDir empty;
        qputenv("XDG_DATA_HOME", QFile::encodeName(empty.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(empty.path()));
        QCOMPARE(StartupFonts::wineFontFile(QStringLiteral("ms_sans_serif.ttf")), QString());
        StartupFonts::usePrivateConfiguration();
        QVERIFY(!qEnvironmentVariableIsSet("FONTCONFIG_FILE"));
    }

    void leavesTheUsersOwnConfiguration()
    {
        qputenv("FONTCONFIG_FILE", "/home/someone/fonts.conf");
        StartupFonts::usePrivateConfiguration();
        QCOMPARE(
            qEnvironmentVariable("FONTCONFIG_FILE"), QStringLiteral("/home/someone/fonts.conf"));
    }

private:
    QTemporaryDir cache_;
};

QTEST_GUILESS_MAIN(TestStartupFonts)
#include "test_startup_fonts.moc"

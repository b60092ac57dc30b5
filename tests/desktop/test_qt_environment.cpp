// What the game leaves out of Qt's start, and that the user's own settings win.
#include "desktop/QtEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Registered so data columns can hold an optional value, which lets a row tell an unset variable
// from one set to an empty string.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// An empty optional removes the variable, so a row can start from "not set" as well as from any
// value, including an empty one.
void setOrUnset(const char* name, const std::optional<QByteArray>& value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

// qgetenv alone gives an empty array both when the variable is unset and when it is set empty;
// checking first keeps those two cases apart.
std::optional<QByteArray> valueOf(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

} // namespace

class TestQtEnvironment : public QObject {
    Q_OBJECT

private slots:
    // Each case starts from the same temporary runtime folder and search path, with no bus
    // addresses and no input method set, so nothing from the machine or an earlier case decides
    // the result.
    void init()
    {
        QVERIFY(runtime_.isValid() && folderOnPath_.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        qputenv("PATH", folderOnPath_.path().toLocal8Bit());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("AT_SPI_BUS_ADDRESS");
        qunsetenv("QT_IM_MODULE");
    }

    void inputMethodsOnlyWhereTheUserNamesOne_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("users");
        QTest::addColumn<std::optional<QByteArray>>("expected");
        // With nothing named, prepare is expected to set "none" rather than leave the variable
        // unset.
        QTest::newRow("none named")
            << std::optional<QByteArray>() << std::optional(QByteArray("none"));
        QTest::newRow("ibus") << std::optional(QByteArray("ibus"))
                              << std::optional(QByteArray("ibus"));
        QTest::newRow("compose") << std::optional(QByteArray("compose"))
                                 << std::optional(QByteArray("compose"));
        // A variable set to an empty string counts as the user's choice and stays empty.
        QTest::newRow("set empty") << std::optional(QByteArray()) << std::optional(QByteArray());
    }

    void inputMethodsOnlyWhereTheUserNamesOne()
    {
        QFETCH(std::optional<QByteArray>, users);
        QFETCH(std::optional<QByteArray>, expected);
        setOrUnset("QT_IM_MODULE", users);
        QtEnvironment::prepare();
        QCOMPARE(valueOf("QT_IM_MODULE"), expected);
    }

    // No address and no $XDG_RUNTIME_DIR/bus: libdbus would run dbus-launch, which is not there.
    void aBusThatCannotStartIsLeftOut()
    {
        if (QFileInfo(QStringLiteral("/usr/bin/dbus-launch")).exists())
            QSKIP("dbus-launch is installed here, so libdbus could start a bus");
        QtEnvironment::prepare();
        QCOMPARE(valueOf("DBUS_SESSION_BUS_ADDRESS"), std::optional(QByteArray("disabled:")));
    }

    void aBusThatDbusLaunchCanStartIsLeftToLibdbus()
    {
        // The launcher only has to exist and be executable on PATH; it exits with 1 at once.
        QFile launcher(folderOnPath_.filePath(QStringLiteral("dbus-launch")));
        QVERIFY(launcher.open(QIODevice::WriteOnly));
        launcher.write("#!/bin/sh\nexit 1\n");
        launcher.close();
        QVERIFY(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QtEnvironment::prepare();
        QCOMPARE(valueOf("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);
        QVERIFY(launcher.remove());
    }

    void theUsersAddressIsKept()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "tcp:host=localhost,port=1");
        QtEnvironment::prepare();
        QCOMPARE(valueOf("DBUS_SESSION_BUS_ADDRESS"),
            std::optional(QByteArray("tcp:host=localhost,port=1")));
    }

private:
    // Both folders live as long as the test object, so every case shares them.
    QTemporaryDir runtime_;
    QTemporaryDir folderOnPath_;
};

QTEST_GUILESS_MAIN(TestQtEnvironment)
#include "test_qt_environment.moc"

#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of the built simulator, as a shell would start it; its table is laid out for a
// terminal of so many columns (wide enough by default for every column).
struct Run {
    int status;
    QString out;
    QString err;
};

inline Run simulator(
    const QStringList& arguments, const QString& folder = QDir::tempPath(), int columns = 250)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("COLUMNS"), QString::number(columns));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TRIVANEL_SIM), arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
        QString::fromLocal8Bit(process.readAllStandardError())};
}

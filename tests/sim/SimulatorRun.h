#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the built simulator, as a shell would start it.
struct Run {
    int status;
    QString out;
    QString err;
};

inline Run simulator(const QStringList& arguments, const QString& folder = QDir::tempPath())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TRIVANEL_SIM), arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
        QString::fromLocal8Bit(process.readAllStandardError())};
}

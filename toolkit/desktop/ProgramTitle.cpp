/*
 * Derives a window title from the executable's file name.
 */
#include "desktop/ProgramTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

QString programTitleFor(const QString& executablePath)
{
    // section keeps only the part before the first dot; left(1) keeps the first character's case.
    const QString name = QFileInfo(executablePath).fileName().section(u'.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString programTitle()
{
    return programTitleFor(QCoreApplication::applicationFilePath());
}

/*
 * Reads one XPM picture with format detection off, so only that reader runs.
 */
#include "look/XpmPicture.h"

#include <QImageReader>

QPixmap xpmPicture(const QString& path)
{
    QImageReader reader(path, "xpm");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

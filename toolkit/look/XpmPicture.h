#pragma once

#include <QPixmap>
#include <QString>

// An XPM picture (a resource of ours), read by Qt's own XPM reader. A plain QPixmap(path)
// first loads every image-format plugin to ask each whether it reads the file, which costs
// more at start than the picture itself.
QPixmap xpmPicture(const QString& path);

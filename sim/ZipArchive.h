#pragma once

#include <QByteArray>

#include <vector>

// One file of an archive: deflated, or stored as it is where a reader must find it by its bytes.
struct ZipFile {
    QByteArray name;
    QByteArray contents;
    bool stored = false;
};

// The bytes of a zip archive holding the files in their order, dated now. Empty if a file is too
// large for a plain (not zip64) archive.
QByteArray zipArchive(const std::vector<ZipFile>& files);

#include "sim/OutputFile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString systemErrorText(int number)
{
    switch (number) {
    case ENOENT:
        return QStringLiteral("la carpeta no existe");
    case ENOTDIR:
        return QStringLiteral("una parte del camino no es una carpeta");
    case EISDIR:
        return QStringLiteral("es una carpeta");
    case EACCES:
    case EPERM:
        return QStringLiteral("no hay permiso");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case ENOSPC:
        return QStringLiteral("no queda espacio en el disco");
    case EDQUOT:
        return QStringLiteral("se acabó la cuota de disco");
    case EFBIG:
        return QStringLiteral("el archivo sería demasiado grande");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre es demasiado largo");
    case ELOOP:
        return QStringLiteral("demasiados enlaces simbólicos en el camino");
    case EPIPE:
        return QStringLiteral("quien leía cerró la tubería");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("el dispositivo no existe");
    case EIO:
        return QStringLiteral("error de entrada y salida");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("el archivo está en uso");
    default:
        return QStringLiteral("error del sistema %1").arg(number);
    }
}

namespace {

bool writeAll(int descriptor, const QByteArray& contents)
{
    const char* at = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, at, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
}

} // namespace

OutputFile::~OutputFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
}

bool OutputFile::open(const QString& name)
{
    target_ = QFile::encodeName(name);
    struct stat existing { };
    const bool exists = ::stat(target_.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        error_ = systemErrorText(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        descriptor_ = ::open(target_.constData(), O_WRONLY | O_CLOEXEC);
        if (descriptor_ < 0)
            error_ = systemErrorText(errno);
        return descriptor_ >= 0;
    }
    // Beside the target, so that the rename stays on one file system; a hidden name.
    const qsizetype slash = target_.lastIndexOf('/');
    QByteArray pattern = target_.left(slash + 1) + '.' + target_.mid(slash + 1) + ".XXXXXX";
    descriptor_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
        error_ = systemErrorText(errno);
        return false;
    }
    temporary_ = pattern;
    // The target's permissions if it exists, else what a new file gets under the umask.
    mode_t mode = existing.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(descriptor_, mode);
    return true;
}

bool OutputFile::commit(const QByteArray& contents)
{
    const bool written = writeAll(descriptor_, contents);
    const int writeError = errno;
    const bool closed = ::close(descriptor_) == 0;
    const int closeError = errno;
    descriptor_ = -1;
    if (!written || !closed) {
        error_ = systemErrorText(!written ? writeError : closeError);
        return false;
    }
    if (temporary_.isEmpty())
        return true;
    if (::rename(temporary_.constData(), target_.constData()) != 0) {
        error_ = systemErrorText(errno);
        return false;
    }
    temporary_.clear();
    return true;
}

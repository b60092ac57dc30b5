/*
 * Writes one simulator output file, and open() picks one of four ways from what the name points
 * at. An existing regular file is kept open and overwritten in place. Any other existing file is
 * written as a stream. A new name gets an O_TMPFILE file in its folder, or a hidden mkostemp file
 * beside the target where the file system refuses that. commit() must follow a successful open():
 * it writes the contents, links the unnamed file to the target or renames the hidden one over it,
 * and leaves a Spanish message in error_ on any failure.
 */
#include "sim/OutputFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

// Covers the errno values that the open, write, link, close and rename paths here can report; any
// other number is shown by its value.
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
    case EBADF:
        return QStringLiteral("no está abierto para escribir");
    case EEXIST:
        return QStringLiteral("otro programa lo creó mientras tanto");
    case EINVAL:
        return QStringLiteral("no admite que se escriba en él");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("el archivo está en uso");
    default:
        return QStringLiteral("error del sistema %1").arg(number);
    }
}

namespace {

// Loops because write may take fewer bytes than asked. EINTR retries the same chunk, while any
// other negative result or a zero-byte write ends with false and the caller reads errno. Empty
// contents write nothing and return true.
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
        ::close(descriptor_); // an unnamed file goes with its last descriptor
    // temporary_ is set only for the hidden kind and cleared after a successful rename, so a run
    // that stops early removes its half-written hidden file.
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
}

bool OutputFile::open(const QString& name)
{
    target_ = QFile::encodeName(name);
    struct stat existing { };
    // stat follows symbolic links, so a link to an existing file is treated like the file it
    // points to.
    if (::stat(target_.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            error_ = systemErrorText(EISDIR);
            return false;
        }
        // Opened now for the permission check, emptied only when the results are there.
        kind_ = S_ISREG(existing.st_mode) ? Kind::inPlace : Kind::direct;
        // No O_TRUNC, so the old contents survive until putInPlace. For a FIFO this open waits
        // until a reader appears.
        descriptor_ = ::open(target_.constData(), O_WRONLY | O_CLOEXEC);
        // The kernel's own files (/proc/version) look regular but take no data: refused now.
        struct statfs system { };
        if (descriptor_ >= 0 && kind_ == Kind::inPlace && ::fstatfs(descriptor_, &system) == 0
            && (system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC)) {
            ::close(descriptor_);
            descriptor_ = -1;
            // Set by hand so the message reads "no admite que se escriba en él".
            errno = EINVAL;
        }
        if (descriptor_ < 0)
            error_ = systemErrorText(errno);
        return descriptor_ >= 0;
    }
    const qsizetype slash = target_.lastIndexOf('/');
    const QByteArray folder
        = slash < 0 ? QByteArray(".") : target_.left(std::max<qsizetype>(slash, 1));
    // The file gets no name in the folder until commit links it, and its 0666 mode is narrowed by
    // the umask as with any new file.
    descriptor_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor_ >= 0) {
        kind_ = Kind::unnamed;
        return true;
    }
    // Only a file system that has no unnamed files is worth a hidden name.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        // Errors such as EACCES or ENOENT would fail again with a hidden name, so they are
        // reported here.
        error_ = systemErrorText(errno);
        return false;
    }
    return openHidden();
}

bool OutputFile::openHidden()
{
    // Beside the target, so that the rename stays on one file system.
    const qsizetype slash = target_.lastIndexOf('/');
    // "out/r.csv" becomes "out/.r.csv.XXXXXX". With no slash, slash is -1 and the pattern is
    // ".r.csv.XXXXXX" in the working directory.
    QByteArray pattern = target_.left(slash + 1) + '.' + target_.mid(slash + 1) + ".XXXXXX";
    descriptor_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
        error_ = systemErrorText(errno);
        return false;
    }
    kind_ = Kind::hidden;
    temporary_ = pattern;
    // mkostemp creates the file as 0600. The umask can only be read by setting it, so it is
    // restored at once, and the file then gets the mode a normally created file would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor_, 0666 & ~mask);
    return true;
}

// Room first, so that a full disk leaves the old contents whole; then over them, then cut.
bool OutputFile::putInPlace(const QByteArray& contents)
{
    // posix_fallocate returns its error instead of setting errno, and a length of zero is invalid,
    // hence the skip for empty contents. EOPNOTSUPP and EINVAL only mean no reservation is
    // possible, so the write goes ahead without one.
    const int reserved
        = contents.isEmpty() ? 0 : ::posix_fallocate(descriptor_, 0, contents.size());
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
        errno = reserved;
        return false;
    }
    // The truncate comes after the write: a 100-byte old file given 40 bytes keeps exactly those
    // 40.
    return ::lseek(descriptor_, 0, SEEK_SET) == 0 && writeAll(descriptor_, contents)
        && ::ftruncate(descriptor_, contents.size()) == 0;
}

bool OutputFile::commit(const QByteArray& contents)
{
    // The direct, unnamed and hidden kinds write from the current offset, which is the start for
    // the two new kinds.
    const bool written
        = kind_ == Kind::inPlace ? putInPlace(contents) : writeAll(descriptor_, contents);
    if (!written) {
        error_ = systemErrorText(errno);
        return false;
    }
    if (kind_ == Kind::unnamed) {
        // linkat with AT_SYMLINK_FOLLOW through /proc/self/fd gives the unnamed file its name. It
        // fails with EEXIST if the target was created after open.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(descriptor_);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target_.constData(), AT_SYMLINK_FOLLOW)
            != 0) {
            error_ = systemErrorText(errno);
            return false;
        }
    }
    // errno is saved before anything else can change it. The descriptor is dropped even when close
    // fails, so the destructor never closes it twice.
    const bool closed = ::close(descriptor_) == 0;
    const int closeError = errno;
    descriptor_ = -1;
    if (!closed) {
        error_ = systemErrorText(closeError);
        return false;
    }
    if (kind_ != Kind::hidden)
        return true;
    // The hidden file sits in the target's folder, so rename replaces the target in one step.
    if (::rename(temporary_.constData(), target_.constData()) != 0) {
        error_ = errno == ENOENT ? QStringLiteral("su archivo temporal desapareció")
                                 : systemErrorText(errno);
        return false;
    }
    // Cleared so the destructor does not unlink the file now named as the target.
    temporary_.clear();
    return true;
}

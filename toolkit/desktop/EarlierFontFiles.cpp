#include "desktop/EarlierFontFiles.h"

#include <QByteArray>
#include <QList>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto ownFolder = "trivanel";
constexpr auto configurationFile = "fonts.conf";
constexpr auto linksFolder = "sans-serif";
// Theirs held a few folders and a few hundred file names at most.
constexpr off_t largestConfiguration = 65536;

// Where those versions wrote, when it was a place of the user's own: an absolute
// XDG_CACHE_HOME, else ~/.cache.
QByteArray cacheFolder()
{
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.isEmpty())
        return cache.startsWith('/') ? cache : QByteArray();
    const QByteArray home = qgetenv("HOME");
    return home.startsWith('/') ? home + "/.cache" : QByteArray();
}

// A folder opened by its descriptor, reached without following a link.
class Folder {
public:
    Folder(int parent, const char* name)
        : fd_(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    // The user's cache folder itself may be a link of his own.
    explicit Folder(const QByteArray& path)
        : fd_(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~Folder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    int fd() const { return fd_; }

    // Owned by us and writable by no one else, so nothing in it is swapped while it is read.
    bool oursAlone() const
    {
        struct stat info { };
        return fd_ >= 0 && ::fstat(fd_, &info) == 0 && info.st_uid == ::geteuid()
            && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    }

    bool holds(const char* name, const struct stat& entry) const
    {
        struct stat info { };
        return ::fstatat(fd_, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == entry.st_dev
            && info.st_ino == entry.st_ino;
    }

private:
    int fd_;
};

// What they wrote, line by line: a fixed head, then folders, rules, caches and the family's
// files as fontconfig elements, nothing else.
bool writtenByThem(const QByteArray& text)
{
    static const std::array<QByteArray, 4> head {"<?xml version=\"1.0\"?>",
        "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">",
        "<!-- Trivanel's faces under the system's rules; written by the game, deleted safely. -->",
        "<fontconfig>"};
    static const std::array<QByteArray, 6> bare {"  <selectfont>", "    <acceptfont>",
        "    </acceptfont>", "    <rejectfont>", "    </rejectfont>", "  </selectfont>"};
    static const std::array<std::pair<QByteArray, QByteArray>, 4> elements {{
        {"  <dir>", "</dir>"},
        {"  <include ignore_missing=\"yes\">", "</include>"},
        {"  <cachedir>", "</cachedir>"},
        {"      <glob>", "</glob>"},
    }};
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < qsizetype {head.size()} + 2 || lines.back() != ""
        || lines[lines.size() - 2] != "</fontconfig>"
        || !std::equal(head.begin(), head.end(), lines.begin()))
        return false;
    return std::all_of(
        lines.begin() + qsizetype {head.size()}, lines.end() - 2, [&](const QByteArray& line) {
            return std::find(bare.begin(), bare.end(), line) != bare.end()
                || std::any_of(elements.begin(), elements.end(), [&](const auto& element) {
                       const auto& [open, close] = element;
                       return line.startsWith(open) && line.endsWith(close)
                           && !line.mid(open.size(), line.size() - open.size() - close.size())
                                   .contains('<');
                   });
        });
}

void removeConfiguration(const Folder& folder)
{
    struct stat entry { };
    if (::fstatat(folder.fd(), configurationFile, &entry, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(entry.st_mode) || entry.st_uid != ::geteuid() || entry.st_nlink != 1
        || entry.st_size > largestConfiguration)
        return;
    // Not blocking, and not through a link, whatever took its place since.
    const int fd
        = ::openat(folder.fd(), configurationFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened { };
    QByteArray text(static_cast<qsizetype>(entry.st_size) + 1, '\0');
    const ssize_t size = ::fstat(fd, &opened) == 0 && opened.st_ino == entry.st_ino
            && opened.st_dev == entry.st_dev
        ? ::read(fd, text.data(), static_cast<std::size_t>(text.size()))
        : -1;
    ::close(fd);
    if (size == entry.st_size && writtenByThem(text.left(size))
        && folder.holds(configurationFile, entry))
        ::unlinkat(folder.fd(), configurationFile, 0);
}

// A link of theirs: ours, to an absolute path, named after the file it leads to.
bool isTheirLink(int folder, const char* name)
{
    struct stat entry { };
    if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(entry.st_mode)
        || entry.st_uid != ::geteuid())
        return false;
    std::array<char, 4096> target {};
    const ssize_t size = ::readlinkat(folder, name, target.data(), target.size());
    if (size <= 0 || static_cast<std::size_t>(size) >= target.size() || target[0] != '/')
        return false;
    const QByteArray path(target.data(), size);
    return path.mid(path.lastIndexOf('/') + 1) == name;
}

QList<QByteArray> entriesOf(int folder)
{
    QList<QByteArray> names;
    const int listed = ::dup(folder);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(entries);
    return names;
}

bool removeLinks(const Folder& parent)
{
    const Folder links(parent.fd(), linksFolder);
    if (!links.oursAlone())
        return false;
    const QList<QByteArray> names = entriesOf(links.fd());
    if (names.isEmpty() || !std::all_of(names.begin(), names.end(), [&](const QByteArray& name) {
            return isTheirLink(links.fd(), name.constData());
        }))
        return false;
    for (const QByteArray& name : names) {
        if (::unlinkat(links.fd(), name.constData(), 0) != 0)
            return false;
    }
    return ::unlinkat(parent.fd(), linksFolder, AT_REMOVEDIR) == 0;
}

// Fontconfig kept a cache of the links folder among its own caches.
void forgetCacheOf(const QByteArray& folder)
{
    if (FcConfig* config = FcInitLoadConfig()) {
        FcDirCacheUnlink(reinterpret_cast<const FcChar8*>(folder.constData()), config);
        FcConfigDestroy(config);
    }
}

} // namespace

void EarlierFontFiles::remove()
{
    QByteArray cache = cacheFolder();
    while (cache.size() > 1 && cache.endsWith('/'))
        cache.chop(1);
    if (cache.isEmpty())
        return;
    const Folder caches(cache);
    if (caches.fd() < 0)
        return;
    const Folder own(caches.fd(), ownFolder);
    if (!own.oursAlone())
        return;
    removeConfiguration(own);
    if (removeLinks(own))
        forgetCacheOf(cache + '/' + ownFolder + '/' + linksFolder);
    struct stat entry { };
    if (::fstat(own.fd(), &entry) == 0 && caches.holds(ownFolder, entry))
        ::unlinkat(caches.fd(), ownFolder, AT_REMOVEDIR); // only when it is empty now
}

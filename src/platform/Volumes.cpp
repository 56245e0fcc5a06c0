/*
 * Computes the program's drive list from the kernel's mount table and finds which drive holds a
 * path. parseMountInfo splits each mountinfo line, undoes its escapes, drops pseudo and system
 * mounts, and asks a VolumeProbe about removability and labels. currentVolumes feeds it the
 * running system's table, with sysfs and /dev/disk/by-label answers, and caches the result until
 * poll reports a change, unless SetVolumeSource installed another source. volumeIndexOfPath picks
 * the longest matching mount point, and driveOfPath and GetDriveType build on it. The cache, its
 * watch descriptor and its mutex are function statics shared by every caller.
 */
#include "Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {
// File systems that never stand for a volume of their own.
bool isPseudoFileSystem(const QString& type)
{
    // Types are compared exactly and case-sensitively, so FUSE mounts are listed with their full
    // "fuse.<subtype>" spelling.
    static const QStringList pseudo = {
        "proc",       "sysfs",        "cgroup",    "cgroup2",     "devpts",
        "devtmpfs",   "mqueue",       "debugfs",   "tracefs",     "securityfs",
        "pstore",     "bpf",          "configfs",  "fusectl",     "hugetlbfs",
        "autofs",     "binfmt_misc",  "efivarfs",  "overlay",     "squashfs",
        "nsfs",       "rpc_pipefs",   "selinuxfs", "fuse.portal", "fuse.gvfsd-fuse",
        "fuse.lxcfs", "fuse.snapfuse"};
    return pseudo.contains(type);
}

bool isNetworkFileSystem(const QString& type)
{
    static const QStringList network = {
        "nfs",           "nfs4",       "cifs",        "smb3",           "smbfs",
        "ncpfs",         "afs",        "ceph",        "glusterfs",      "9p",
        "davfs",         "fuse.sshfs", "fuse.rclone", "fuse.curlftpfs", "fuse.s3fs",
        "fuse.glusterfs"};
    return network.contains(type);
}

bool isRamFileSystem(const QString& type)
{
    return type == QLatin1String("tmpfs") || type == QLatin1String("ramfs");
}

bool isOpticalFileSystem(const QString& type)
{
    return type == QLatin1String("iso9660") || type == QLatin1String("udf");
}

// Mounts the system keeps for itself (/dev/shm, /run/user/..., /sys/fs/cgroup); user media
// mounted below /run/media stay.
bool isSystemMountPoint(const QString& mountPoint)
{
    // The first prefix that matches decides: "/run/user/1000" is a system mount,
    // "/run/media/me/usb" is kept, and "/devices" does not match at all because the prefix must be
    // followed by "/" or end the path.
    for (const char* prefix : {"/proc", "/sys", "/dev", "/run"}) {
        const QLatin1String p(prefix);
        if (mountPoint == p || mountPoint.startsWith(p + QLatin1Char('/'))) {
            return !(mountPoint.startsWith(QLatin1String("/run/media/")));
        }
    }
    return false;
}

// The added "/" keeps sibling names apart: "/media/x" is under "/media", "/mediax" is not.
bool isUnder(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The order of checks matters: an nfs mount below /media is Remote, not Removable, and an iso9660
// image on a removable disk is CdRom.
DriveType typeOf(const QString& fsType, const QString& mountPoint, bool removable)
{
    if (isNetworkFileSystem(fsType))
        return DriveType::Remote;
    if (isOpticalFileSystem(fsType))
        return DriveType::CdRom;
    if (isRamFileSystem(fsType))
        return DriveType::RamDisk;
    if (removable || isUnder(mountPoint, QStringLiteral("/media")) ||
        isUnder(mountPoint, QStringLiteral("/run/media")))
        return DriveType::Removable;
    return DriveType::Fixed;
}

// majorMinor is like "8:1"; canonicalFilePath resolves the /sys/dev/block link to the device's
// sysfs folder. The first readable "removable" file, the device's own or its parent's, decides.
bool sysfsRemovable(const QString& majorMinor)
{
    // A partition has no "removable" file of its own; its disk is the parent folder.
    const QString device =
        QFileInfo(QStringLiteral("/sys/dev/block/") + majorMinor).canonicalFilePath();
    if (device.isEmpty())
        return false;
    for (const QString& folder : {device, QFileInfo(device).path()}) {
        QFile file(folder + QStringLiteral("/removable"));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return false;
}

// Maps the canonical device path each by-label link resolves to (such as /dev/sda1) to its decoded
// label; a duplicate target keeps the last link visited.
QHash<QString, QString> devicesByLabel()
{
    QHash<QString, QString> labels;
    const QDir dir(QStringLiteral("/dev/disk/by-label"));
    for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files)) {
        // udev escapes blanks and other bytes in these names as \x20.
        QByteArray name = QFile::encodeName(link.fileName());
        QByteArray decoded;
        for (qsizetype i = 0; i < name.size(); ++i) {
            // i + 3 < size makes sure both hex digits exist; "My\x20Disk" becomes "My Disk". A
            // backslash without valid hex digits is copied as it is.
            if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
                bool ok = false;
                const int byte = name.mid(i + 2, 2).toInt(&ok, 16);
                if (ok) {
                    decoded.append(char(byte));
                    i += 3;
                    continue;
                }
            }
            decoded.append(name[i]);
        }
        labels.insert(link.canonicalFilePath(), QString::fromUtf8(decoded));
    }
    return labels;
}
} // namespace

// "/" stays "/", "/mnt/usb" becomes "/mnt/usb/".
QString Volume::root() const
{
    return mountPoint.endsWith(QLatin1Char('/')) ? mountPoint : mountPoint + QLatin1Char('/');
}

QString Volume::shortName() const
{
    if (!label.isEmpty())
        return label;
    if (mountPoint == QLatin1String("/"))
        return mountPoint;
    // section(-1) takes the last component: "/mnt/usb" gives "usb".
    return mountPoint.section(QLatin1Char('/'), -1);
}

QString unescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded ("\040" becomes a blank); any
        // other backslash is copied.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool octal = digits.size() == 3;
            for (char c : digits)
                octal = octal && c >= '0' && c <= '7';
            if (octal) {
                out.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    // The decoded bytes are turned into text with the local 8-bit file name encoding.
    return QFile::decodeName(out);
}

QList<Volume> parseMountInfo(const QByteArray& text, const VolumeProbe& probe)
{
    QList<Volume> volumes;
    for (const QByteArray& line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional fields...] - type source super
        const QList<QByteArray> fields = line.simplified().split(' ');
        const qsizetype separator = fields.indexOf(QByteArray("-"));
        // Skips blank lines, such as the one after the final newline, and lines with fewer than
        // six fixed fields or without both type and source after the separator.
        if (separator < 6 || separator + 2 >= fields.size())
            continue;
        Volume volume;
        volume.mountPoint = unescapeMountField(fields[4]);
        volume.fsType = unescapeMountField(fields[separator + 1]);
        volume.device = unescapeMountField(fields[separator + 2]);
        if (!volume.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        // The trailing "/" is chopped off every mount point except the root, so comparisons with
        // other paths line up.
        if (volume.mountPoint.size() > 1 && volume.mountPoint.endsWith(QLatin1Char('/')))
            volume.mountPoint.chop(1);
        const bool root = volume.mountPoint == QLatin1String("/");
        const bool hasDevice = volume.device.startsWith(QLatin1String("/dev/"));
        const bool network = isNetworkFileSystem(volume.fsType);
        // The root is always kept. Any other mount must be device-backed, on the network or in
        // RAM, and must not be a pseudo file system or a system mount point.
        if (!root) {
            if (isPseudoFileSystem(volume.fsType) || isSystemMountPoint(volume.mountPoint))
                continue;
            if (!hasDevice && !network && !isRamFileSystem(volume.fsType))
                continue;
        }
        // Either probe function may be empty, as with the default probe; then the volume counts as
        // not removable and gets no label.
        const bool removable =
            hasDevice && probe.isRemovable && probe.isRemovable(QString::fromLatin1(fields[2]));
        volume.type = typeOf(volume.fsType, volume.mountPoint, removable);
        if (hasDevice && probe.labelOf)
            volume.label = probe.labelOf(volume.device);
        // An earlier entry at the same mount point is dropped and the new one appended, so the
        // later mount, which hides the earlier one, wins.
        volumes.removeIf([&](const Volume& v) { return v.mountPoint == volume.mountPoint; });
        volumes.append(volume);
    }
    return volumes;
}

namespace {
std::function<QList<Volume>()>& volumeSource()
{
    static std::function<QList<Volume>()> source;
    return source;
}
} // namespace

void SetVolumeSource(std::function<QList<Volume>()> source)
{
    volumeSource() = std::move(source);
}

QList<Volume> currentVolumes()
{
    // An installed source bypasses the mountinfo file and the cache entirely.
    if (volumeSource())
        return volumeSource()();
    // Lists ask the drive type of every item: the list is read again only after the kernel
    // reports a change of the mount table (an exceptional condition on the open file; the
    // poll that sees it also takes note of it).
    static std::mutex lock;
    static int watch = -1;
    static std::optional<QList<Volume>> cached;
    const std::lock_guard<std::mutex> guard(lock);
    // The watch descriptor is opened once and kept for the life of the process. If opening fails
    // it stays -1, each call tries again, and the table is read afresh every time.
    if (watch < 0)
        watch = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (watch >= 0 && cached) {
        // POLLPRI with a zero timeout returns at once: 0 means no change since the last read, so
        // the cached list is still current.
        pollfd changes = {watch, POLLPRI, 0};
        if (::poll(&changes, 1, 0) == 0)
            return *cached;
    }
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    // When the file cannot be read, the result is empty but the old cache stays.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Labels are gathered once per re-read; the lambda holds them by reference, so it is only
    // valid while the parse below runs.
    const QHash<QString, QString> labels = devicesByLabel();
    VolumeProbe probe;
    probe.isRemovable = sysfsRemovable;
    probe.labelOf = [&labels](const QString& device) {
        return labels.value(QFileInfo(device).canonicalFilePath());
    };
    cached = parseMountInfo(file.readAll(), probe);
    return *cached;
}

// "/" matches any absolute path, and a longer mount point beats a shorter one: "/home/me/x" with
// "/" and "/home" listed gives "/home". Of two equally long matches, the first is kept.
int volumeIndexOfPath(const QList<Volume>& volumes, const QString& path)
{
    int best = -1;
    for (int i = 0; i < volumes.size(); ++i) {
        const QString& mount = volumes[i].mountPoint;
        const bool matches =
            mount == QLatin1String("/") ? path.startsWith(QLatin1Char('/')) : isUnder(path, mount);
        if (matches && (best < 0 || mount.size() > volumes[best].mountPoint.size()))
            best = i;
    }
    return best;
}

QString driveOfPath(const QString& path)
{
    const QList<Volume> volumes = currentVolumes();
    // cleanPath folds "//" and "..", so "/home//me/../x" is looked up as "/home/x".
    const int index = volumeIndexOfPath(volumes, QDir::cleanPath(path));
    return index < 0 ? QString() : volumes[index].root();
}

DriveType GetDriveType(const QString& path)
{
    // A relative path gives NoRootDir before any volumes are read. An absolute path matches
    // nothing only when no root volume is listed, and then gives Unknown.
    if (!path.startsWith(QLatin1Char('/')))
        return DriveType::NoRootDir;
    const QList<Volume> volumes = currentVolumes();
    const int index = volumeIndexOfPath(volumes, QDir::cleanPath(path));
    return index < 0 ? DriveType::Unknown : volumes[index].type;
}

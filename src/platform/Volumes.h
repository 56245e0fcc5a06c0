#pragma once

#include <QList>
#include <QString>

#include <functional>

// The drives of the program are the mounted volumes listed in /proc/self/mountinfo: the
// root volume, device-backed file systems, network file systems and removable media.
// Pseudo file systems and system-internal mounts are left out.

// Drive kinds, numbered like the values the controls compare against.
enum class DriveType {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

struct Volume
{
    QString mountPoint; // absolute, without a trailing "/" except for the root itself
    QString device;     // the mount source ("/dev/sda1", "server:/export", "tmpfs")
    QString fsType;
    QString label; // the file system's label when known
    DriveType type = DriveType::Unknown;

    // The drive root: the mount point with a trailing "/".
    QString root() const;
    // The caption of a drive button: the label, else the last component of the mount
    // point, "/" for the root.
    QString shortName() const;
};

// What the parser asks the running system about a mount; tests pass their own answers.
struct VolumeProbe
{
    // Whether the block device "major:minor" (or the disk it is a partition of) is removable.
    std::function<bool(const QString& majorMinor)> isRemovable;
    // The label of a device node, empty when it has none.
    std::function<QString(const QString& device)> labelOf;
};

// Parses the text of a mountinfo file into drives, in file order. A mount point mounted
// again later replaces the earlier entry, since the later mount hides it.
QList<Volume> parseMountInfo(const QByteArray& text, const VolumeProbe& probe = {});

// Undoes the octal escapes (\040 for a blank and so on) of a mountinfo field.
QString unescapeMountField(const QByteArray& field);

// The drives of the running system.
QList<Volume> currentVolumes();

// Makes currentVolumes answer from another source (tests mount nothing); an empty function
// goes back to /proc/self/mountinfo.
void SetVolumeSource(std::function<QList<Volume>()> source);

// The volume holding a path: the longest mount point that is the path or one of its
// ancestors. Returns -1 when none matches (only for relative paths).
int volumeIndexOfPath(const QList<Volume>& volumes, const QString& path);

// The drive root ("/" ended mount point) of the volume holding a path, empty when none.
QString driveOfPath(const QString& path);

// The type of the drive holding a path; NoRootDir when the path is not absolute.
DriveType GetDriveType(const QString& path);

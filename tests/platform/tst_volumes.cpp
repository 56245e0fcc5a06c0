/*
 * Checks the mount-table parser and the volume helpers built on it. A fixed mountinfo text is
 * parsed through a VolumeProbe whose callbacks answer the removable and label questions, so the
 * results do not depend on the machine running the test. The parsed list is then checked for which
 * mounts are kept, their drive types, short names, and which volume holds a given path. The escape
 * decoder is tested on its own, and one slot reads the running system.
 */
#include "TestMain.h"
#include "platform/Volumes.h"

// Mountinfo lines as the kernel writes them, with a varying number of optional fields.
static const QByteArray fixture =
    "22 28 0:21 / /proc rw,relatime shared:5 - proc proc rw\n"
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
    "30 28 8:17 / /home rw,relatime shared:9 master:3 - ext4 /dev/sdb1 rw\n"
    "31 28 0:40 / /mnt/my\\040disk rw - xfs /dev/sdc1 rw\n"
    "32 28 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
    "33 28 0:50 / /mnt/server rw - nfs4 server:/export rw\n"
    "34 28 0:51 / /mnt/ssh rw - fuse.sshfs user@host:/ rw\n"
    "35 28 0:52 / /tmp rw - tmpfs tmpfs rw\n"
    "36 28 0:53 / /dev/shm rw - tmpfs tmpfs rw\n"
    "37 28 0:54 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "38 28 0:55 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
    "39 28 7:3 / /snap/core/1 ro - squashfs /dev/loop3 ro\n"
    "40 28 8:33 / /mnt/usb rw - vfat /dev/sdd1 rw\n"
    "41 28 0:60 / /mnt/odd rw - weirdfs none rw\n"
    "42 30 8:18 / /home/user/inner rw - ext4 /dev/sdb2 rw\n"
    "broken line\n";

class TestVolumes : public QObject
{
    Q_OBJECT
private:
    // Builds a probe that reports only device 8:33 as removable and gives only /dev/sdb1 a label,
    // so each call returns the same list.
    static QList<Volume> parsed()
    {
        VolumeProbe probe;
        probe.isRemovable = [](const QString& majorMinor) {
            return majorMinor == "8:33";
        };
        probe.labelOf = [](const QString& device) {
            return device == "/dev/sdb1" ? QStringLiteral("Data") : QString();
        };
        return parseMountInfo(fixture, probe);
    }

private slots:
    // The expected list leaves out /proc, /dev/shm, /sys/fs/cgroup, the overlay mount, the snap
    // and /mnt/odd, ignores the line that is not a mount entry, decodes the octal blank in
    // /mnt/my\040disk, and keeps the order of the file.
    void listsDrivesInFileOrder()
    {
        QStringList mounts;
        for (const Volume& v : parsed())
            mounts << v.mountPoint;
        QCOMPARE(mounts, QStringList({"/", "/home", "/mnt/my disk", "/media/cdrom", "/mnt/server",
                                      "/mnt/ssh", "/tmp", "/mnt/usb", "/home/user/inner"}));
    }

    void driveTypes_data()
    {
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<int>("type");
        QTest::newRow("root fixed") << "/" << int(DriveType::Fixed);
        // The type follows the file-system name (iso9660, nfs4, fuse.sshfs, tmpfs), while the
        // probe's removable answer makes the vfat mount at /mnt/usb Removable.
        QTest::newRow("cd-rom") << "/media/cdrom" << int(DriveType::CdRom);
        QTest::newRow("nfs") << "/mnt/server" << int(DriveType::Remote);
        QTest::newRow("sshfs") << "/mnt/ssh" << int(DriveType::Remote);
        QTest::newRow("tmpfs") << "/tmp" << int(DriveType::RamDisk);
        QTest::newRow("removable flag") << "/mnt/usb" << int(DriveType::Removable);
    }
    void driveTypes()
    {
        QFETCH(QString, mountPoint);
        QFETCH(int, type);
        const QList<Volume> volumes = parsed();
        const int index = volumeIndexOfPath(volumes, mountPoint);
        QVERIFY(index >= 0);
        QCOMPARE(volumes[index].mountPoint, mountPoint);
        QCOMPARE(int(volumes[index].type), type);
    }

    void shortNames_data()
    {
        QTest::addColumn<QString>("mountPoint");
        QTest::addColumn<QString>("name");
        // A short name is "/" for root, the probe's label when there is one, and otherwise the
        // last path component after unescaping.
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("label") << "/home"
                               << "Data";
        QTest::newRow("last component with blank") << "/mnt/my disk"
                                                   << "my disk";
    }
    void shortNames()
    {
        QFETCH(QString, mountPoint);
        QFETCH(QString, name);
        const QList<Volume> volumes = parsed();
        QCOMPARE(volumes[volumeIndexOfPath(volumes, mountPoint)].shortName(), name);
    }

    void longestMountPointHoldsThePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mountPoint");
        // The holding volume is the longest mount point that is the path itself or an ancestor
        // ending at a separator. "/home/user/innerx" and "/homework" share a prefix with a mount
        // point but are not inside it, and mounts dropped while parsing, such as /proc, cannot be
        // chosen, so their paths fall back to root.
        QTest::newRow("file on root") << "/etc/passwd"
                                      << "/";
        QTest::newRow("nested drive") << "/home/user/inner/x"
                                      << "/home/user/inner";
        QTest::newRow("outer drive") << "/home/user/innerx"
                                     << "/home";
        QTest::newRow("mount point itself") << "/home"
                                            << "/home";
        QTest::newRow("pseudo file system falls to root") << "/proc/1"
                                                          << "/";
        QTest::newRow("prefix is no ancestor") << "/homework"
                                               << "/";
    }
    void longestMountPointHoldsThePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, mountPoint);
        const QList<Volume> volumes = parsed();
        const int index = volumeIndexOfPath(volumes, path);
        QVERIFY(index >= 0);
        QCOMPARE(volumes[index].mountPoint, mountPoint);
    }

    void escapes_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("text");
        // Fields encode awkward characters as a backslash and three octal digits (\040 blank, \011
        // tab, \012 newline, \134 backslash); a backslash not followed by three octal digits is
        // kept as written.
        QTest::newRow("blank") << QByteArray("/a\\040b") << "/a b";
        QTest::newRow("tab and newline") << QByteArray("\\011\\012") << "\t\n";
        QTest::newRow("backslash") << QByteArray("a\\134b") << "a\\b";
        QTest::newRow("not octal stays") << QByteArray("a\\9zz") << "a\\9zz";
        QTest::newRow("cut short stays") << QByteArray("a\\04") << "a\\04";
    }
    void escapes()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, text);
        QCOMPARE(unescapeMountField(field), text);
    }

    void runningSystemHasARootDrive()
    {
        // Reads the live mount table, so it asserts only that the root is covered, not any
        // particular layout.
        const QList<Volume> volumes = currentVolumes();
        QVERIFY(volumeIndexOfPath(volumes, "/") >= 0);
        // A path without a leading slash has no root directory and is classified as NoRootDir.
        QCOMPARE(GetDriveType("relative"), DriveType::NoRootDir);
    }
};

TARNWICK_TEST_MAIN_CORE(TestVolumes)
#include "tst_volumes.moc"

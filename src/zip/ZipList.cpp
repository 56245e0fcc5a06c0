// Listing: the end-of-central-directory search and the reading of the central directory.

#include "ZipComponent.h"

#include "platform/Utility.h"
#include "zip/zipcore/ArchiveReader.h"
#include "zip/zipcore/CodePage437.h"
#include "zip/zipcore/ZipFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cstring>
#include <new>

using namespace zipformat;

namespace {
// The disk number a "PKBACK# nnn" volume label names, 0 when there is none.
int labelDisk(const QString& label)
{
    // Only labels with this exact eight-character prefix count. The next three characters are the
    // disk number, so "PKBACK# 003" gives 3, and a non-numeric tail gives 0 through toInt.
    if (!label.startsWith(QLatin1String("PKBACK# ")))
        return 0;
    return label.mid(8, 3).toInt();
}
} // namespace

// Decodes a stored name or comment as UTF-8, except when the entry has no UTF-8 flag and either
// CodePage forces OEM or CodePage is automatic and the high byte of madeBy names a DOS-like host;
// then it goes through the code page 437 conversion.
QString TZipComponent::convertText(QByteArrayView raw, uint16_t madeBy, uint16_t flags) const
{
    const int host = madeBy >> 8;
    // The low byte of madeBy is the writer's version. An NTFS host counts as DOS-like only when
    // that version is 50.
    const bool dosHost =
        host == HostDos || host == HostHpfs || (host == HostNtfs && (madeBy & 0xFF) == 50);
    // A name flagged as UTF-8 is UTF-8 whatever host wrote it.
    const bool oem = !(flags & FlagUtf8) && (CodePage == cpOEM || (CodePage == cpAuto && dosHost));
    if (!oem)
        return QString::fromUtf8(raw);
    return QString::fromStdString(cp437ToUtf8(std::string(raw.data(), size_t(raw.size()))));
}

// Resets every value a listing fills, so an absent or failed archive leaves no stale entries,
// sizes or drive data behind. List calls this first.
void TZipComponent::clearListing()
{
    entries_.clear();
    archiveComment_.clear();
    fileSize_ = endOffset_ = centralOffset_ = storedCentralOffset_ = centralSize_ = 0;
    totalEntries_ = 0;
    diskNumber_ = centralDisk_ = 0;
    spanned_ = firstVolume_ = structureWarning_ = false;
    lowestLocalOffset_ = 0;
    volumeLabel_.clear();
    driveRoot_.clear();
    driveFree_ = driveTotal_ = 0;
}

// Locates the end record and fills the listing's counts, sizes and offsets from it, or from the
// Zip64 end record it leads to. It tries the exact tail first, which fits an archive with no
// comment, then scans backward through the last EndRecordSize + MaxCommentSize bytes. When no
// record is found it throws a ZipError whose message depends on the volume label and on whether
// the file opens like a first volume.
void TZipComponent::findEndOfCentralDirectory(QFile& file)
{
    const int labelledDisk = labelDisk(volumeLabel_);
    const qint64 realSize = file.size();
    // The first eight bytes tell whether this is the first volume of a split set: the span
    // signature followed by a local header.
    QByteArray start = file.read(8);
    firstVolume_ =
        start.size() == 8 &&
        get32(reinterpret_cast<const unsigned char*>(start.constData())) == SpanSignature &&
        get32(reinterpret_cast<const unsigned char*>(start.constData()) + 4) ==
            LocalHeaderSignature;
    qint64 found = -1;
    QByteArray tail;
    qint64 tailStart = 0;
    // Fast path: with no archive comment, the record is exactly the last EndRecordSize bytes. A
    // file shorter than one record skips both searches and ends up not found.
    if (realSize >= EndRecordSize) {
        tailStart = realSize - EndRecordSize;
        if (!file.seek(tailStart))
            throwZipError(ZipMsg::ReadEnd);
        tail = file.read(EndRecordSize);
        if (tail.size() == EndRecordSize &&
            get32(reinterpret_cast<const unsigned char*>(tail.constData())) == EndSignature)
            found = 0;
    }
    if (found < 0 && realSize >= EndRecordSize) {
        // A comment holds at most MaxCommentSize bytes, so the record cannot start earlier than
        // that far before the end. Smaller files are read whole.
        const qint64 length = qMin<qint64>(realSize, EndRecordSize + MaxCommentSize);
        tailStart = realSize - length;
        if (!file.seek(tailStart))
            throwZipError(ZipMsg::ReadEnd);
        tail = file.read(length);
        if (tail.size() != length)
            throwZipError(ZipMsg::ReadEnd);
        const auto* data = reinterpret_cast<const unsigned char*>(tail.constData());
        // The scan starts one byte before the last possible start, because that position was
        // already tested by the fast path.
        for (qint64 i = length - EndRecordSize - 1; i >= 0; --i)
            if (get32(data + i) == EndSignature) {
                found = i;
                break;
            }
    }
    // With no record: a labelled disk other than a first volume names its disk number, any other
    // non-first file is not a zip, and a first volume asks for the last disk (label 1) or the last
    // file of the set.
    if (found < 0) {
        if (labelledDisk > 0 && !firstVolume_)
            throwZipError(ZipMsg::NthDiskOfSet, QString::number(labelledDisk));
        if (!firstVolume_)
            throwZipError(ZipMsg::NotAZip);
        if (labelledDisk == 1)
            throwZipError(ZipMsg::FirstDiskOfSet);
        throwZipError(ZipMsg::FirstFileOfSet);
    }
    const auto* record = reinterpret_cast<const unsigned char*>(tail.constData()) + found;
    // Bytes 20..21 of the record hold the comment length. mid cuts the comment short to what the
    // file really holds.
    const qint64 commentLength = get16(record + 20);
    const qint64 commentStart = tailStart + found + EndRecordSize;
    const QByteArray comment = tail.mid(found + EndRecordSize, commentLength);
    // end is where the archive's own bytes stop. For example, a record found at 1000 with a
    // 10-byte comment ends at 1000 + EndRecordSize + 10.
    const qint64 end = commentStart + comment.size();
    fileSize_ = quint64(end);
    // Trailing bytes pass silently only as block padding: all zero, fewer than 512, and a file
    // size that is a multiple of 512. Anything else gives a warning, not an error.
    if (end != realSize) {
        const QByteArray after = tail.mid(end - tailStart);
        const bool padding =
            after.count('\0') == after.size() && after.size() < 512 && realSize % 512 == 0;
        if (!padding)
            reportMessage(ZipMsg::GarbageWarning);
    }
    // These fields come from the fixed record and are overwritten when a Zip64 end record exists.
    endOffset_ = quint64(tailStart + found);
    diskNumber_ = get16(record + 4);
    centralDisk_ = get16(record + 6);
    totalEntries_ = get16(record + 10);
    centralSize_ = get32(record + 12);
    storedCentralOffset_ = get32(record + 16);
    // The archive comment has no entry header, so it is decoded with madeBy 0 and flags 0.
    archiveComment_ = convertText(comment, 0, 0);
    FileSource source(file.handle());
    Zip64End zip64;
    quint64 recordsEnd = endOffset_;
    // With Zip64 records the directory ends where the Zip64 end record begins, not at the plain
    // end record, so recordsEnd moves back to that position.
    if (readZip64End(source, endOffset_, zip64)) {
        diskNumber_ = int(zip64.thisDisk);
        centralDisk_ = int(zip64.centralDisk);
        totalEntries_ = zip64.total;
        centralSize_ = zip64.centralSize;
        storedCentralOffset_ = zip64.centralOffset;
        recordsEnd = zip64.position;
    }
    // Computed from the end, so that data prepended to the archive is tolerated.
    if (centralSize_ > recordsEnd)
        throwZipError(ZipMsg::ReadCentralHeader);
    // For example, a directory ending at 5000 with size 1200 starts at 3800, even if the stored
    // offset says 3700. List compares the two values.
    centralOffset_ = recordsEnd - centralSize_;
}

// Reads centralSize_ bytes at offset and parses total central headers from them into entries_.
// Each entry gets its decoded name and comment and its sizes widened through the extra fields.
// When the directory runs past the end of its volume, the rest is read from the following volumes
// up to the last disk. Every length is checked against the bytes actually read before it is used,
// so a damaged count or length throws a ZipError instead of reading past the buffer.
void TZipComponent::readCentralDirectory(QFile& file, quint64 offset, quint64 total)
{
    if (!file.seek(qint64(offset)))
        throwZipError(ZipMsg::SeekError);
    QByteArray central = file.read(qint64(centralSize_));
    // A directory that continues on the following volumes of a set.
    for (int disk = centralDisk_ + 1; quint64(central.size()) < centralSize_ && disk <= diskNumber_;
         ++disk) {
        QFile next(siblingVolumeName(zipFilename_, disk));
        if (!next.open(QIODevice::ReadOnly))
            throwZipError(ZipMsg::ReadCentralHeader);
        central += next.read(qint64(centralSize_) - central.size());
    }
    const auto* data = reinterpret_cast<const unsigned char*>(central.constData());
    const quint64 size = quint64(central.size());
    // The reservation is capped by how many minimum-size headers the bytes could hold, so a
    // damaged total cannot reserve huge memory.
    entries_.reserve(size_t(qMin<quint64>(total, size / CentralHeaderSize)));
    quint64 pos = 0;
    for (quint64 i = 0; i < total; ++i) {
        if (pos + CentralHeaderSize > size)
            throwZipError(ZipMsg::ReadCentralHeader);
        const unsigned char* header = data + pos;
        if (get32(header) != CentralHeaderSignature)
            throwZipError(ZipMsg::CentralSignature);
        ZipDirEntry entry;
        // Copies the 42 fixed bytes after the four-byte signature straight into the packed base
        // struct. The little-endian static_assert makes this copy match the stored layout.
        memcpy(static_cast<ZipCentralHeader*>(&entry), header + 4, sizeof(ZipCentralHeader));
        pos += CentralHeaderSize;
        if (pos + entry.FileNameLength > size)
            throwZipError(ZipMsg::ReadCentralName);
        entry.FileName =
            convertText(QByteArrayView(central.constData() + pos, entry.FileNameLength),
                        entry.MadeByVersion, entry.Flag);
        pos += entry.FileNameLength;
        if (pos + entry.ExtraFieldLength > size)
            throwZipError(ZipMsg::ReadCentralHeader);
        // The 32-bit fields seed the sizes, and applyExtraFields may replace them with the Zip64
        // values from the extra field.
        ArchiveEntry sizes;
        sizes.compressedSize = entry.CompressedSize;
        sizes.uncompressedSize = entry.UncompressedSize;
        sizes.localOffset = entry.LocalHeaderOffset;
        sizes.diskStart = entry.DiskNumberStart;
        applyExtraFields(sizes, std::string(central.constData() + pos, entry.ExtraFieldLength),
                         true);
        entry.CompressedSize64 = sizes.compressedSize;
        entry.UncompressedSize64 = sizes.uncompressedSize;
        entry.LocalHeaderOffset64 = sizes.localOffset;
        pos += entry.ExtraFieldLength;
        if (entry.FileCommentLength != 0) {
            if (pos + entry.FileCommentLength > size)
                throwZipError(ZipMsg::ReadFileComment);
            entry.FileComment =
                convertText(QByteArrayView(central.constData() + pos, entry.FileCommentLength),
                            entry.MadeByVersion, entry.Flag);
            pos += entry.FileCommentLength;
        }
        // Keeps the smallest local header offset over all entries, starting from the value List
        // seeds before the call.
        lowestLocalOffset_ = qMin(lowestLocalOffset_, entry.LocalHeaderOffset64);
        entries_.push_back(std::move(entry));
    }
}

// Rebuilds the listing of zipFilename_. It checks the drive, finds the end record and reads the
// central directory, from another volume when the set keeps it there. OnDirUpdate is called
// whether the listing succeeds, fails or finds no file. Failures are reported through the message
// callbacks rather than thrown, and they clear both the entries and the file name.
void TZipComponent::List()
{
    clearListing();
    // A missing or unnamed archive is not an error: the listing stays empty and observers are
    // still told.
    if (zipFilename_.isEmpty() || !QFileInfo::exists(zipFilename_)) {
        if (OnDirUpdate)
            OnDirUpdate();
        return;
    }
    QFile file(zipFilename_);
    bool failed = false;
    try {
        const QStorageInfo storage(QFileInfo(zipFilename_).absolutePath());
        driveRoot_ = AddBackslash(storage.rootPath());
        if (!storage.isValid())
            throwZipError(ZipMsg::InvalidDrive, driveRoot_);
        volumeLabel_ = storage.name();
        const DiskSpace space = GetDiskSpace(driveRoot_);
        driveFree_ = space.freeBytes;
        driveTotal_ = space.totalBytes;
        // A drive that reports no size is refused unless the disk-span erase option is set.
        if (driveTotal_ <= 0 && !(AddOptions & AddDiskSpanErase))
            throwZipError(ZipMsg::DriveUndefined, driveRoot_);
        if (!file.open(QIODevice::ReadOnly))
            throwZipError(ZipMsg::InputMissing);
        findEndOfCentralDirectory(file);
        // A nonzero disk number in the end record marks a multi-volume set.
        spanned_ = diskNumber_ != 0;
        QFile centralFile;
        QFile* central = &file;
        quint64 offset = centralOffset_;
        // When the directory lives on another volume, the stored offset is used as it is. The
        // offset computed from the end only applies within this file.
        if (centralDisk_ != diskNumber_) {
            centralFile.setFileName(siblingVolumeName(zipFilename_, centralDisk_));
            if (!centralFile.open(QIODevice::ReadOnly))
                throwZipError(ZipMsg::InputMissing);
            central = &centralFile;
            offset = storedCentralOffset_;
        } else if (storedCentralOffset_ != centralOffset_) {
            structureWarning_ = true;
            reportMessage(ZipMsg::StructureWarning);
        }
        // Seeds the minimum with the file size. A file that is only an end record seeds 0.
        lowestLocalOffset_ = file.size() == EndRecordSize ? 0 : quint64(file.size());
        readCentralDirectory(*central, offset, totalEntries_);
        // Shifts the lowest offset by the same amount the computed directory offset differs from
        // the stored one, so it refers to real positions in this file.
        if (centralDisk_ == diskNumber_)
            lowestLocalOffset_ += centralOffset_ - storedCentralOffset_;
    } catch (const ZipError& error) {
        reportError(error);
        failed = true;
    } catch (const std::bad_alloc&) {
        reportMessage(ZipMsg::OutOfMemory);
        failed = true;
    } catch (const std::exception&) {
        reportMessage(ZipMsg::ListUnknown);
        failed = true;
    }
    // The file name is cleared as well, so later calls see no archive.
    if (failed) {
        entries_.clear();
        zipFilename_.clear();
        lowestLocalOffset_ = 0;
    }
    file.close();
    if (OnDirUpdate)
        OnDirUpdate();
}

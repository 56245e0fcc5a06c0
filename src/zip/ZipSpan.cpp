/*
 * Splits one archive file into a numbered set of volumes and joins such a set back into one file.
 * ZipSpanner holds the state of a single run: the current disk, the open volume and its remaining
 * room. writeSplit and readAcross move bytes across volume boundaries and ask for disks on
 * removable drives through the component's callbacks. writeSpan copies entries in local-offset
 * order and points each central record at where its header landed; readSpan copies them back into
 * one file with disk 0. WriteSpan and ReadSpan run these through runSpanStep, which turns thrown
 * errors into negative codes.
 */
#include "ZipSpan.h"

#include "platform/Utility.h"
#include "zip/zipcore/ArchiveReader.h"
#include "zip/zipcore/ZipFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <new>
#include <unistd.h>

using namespace zipformat;

namespace {
// Data is copied in 64 KiB pieces, giving one write and one progress step per piece.
constexpr qint64 CopyPiece = 64 * 1024;

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// The root of the filesystem holding the path's directory, passed through AddBackslash. askForDisk
// queries this root and shows it in prompts.
QString driveRoot(const QString& path)
{
    return AddBackslash(QStorageInfo(QFileInfo(path).absolutePath()).rootPath());
}

// One central record, with where its local header is.
struct CentralRecord
{
    // The whole record (fixed part, name, extra field and comment), later patched and written back
    // as it is.
    QByteArray raw;
    QByteArray name;
    quint64 compressedSize = 0;
    int disk = 0;
    // The local header offset as stored, without any shift for prepended data.
    quint64 offset = 0;
    uint16_t flags = 0;
};

// Cuts the directory into total records. Each record's length comes from the name, extra and
// comment lengths at header offsets 28, 30 and 32, which are ZipCentralHeader's positions shifted
// by the four-byte signature. An entry whose 32-bit size or offset equals Max32 raises
// Zip64NotSpanned.
std::vector<CentralRecord> splitCentral(const QByteArray& central, quint64 total)
{
    std::vector<CentralRecord> records;
    records.reserve(size_t(std::min<quint64>(total, quint64(central.size()) / CentralHeaderSize)));
    qint64 pos = 0;
    for (quint64 i = 0; i < total; ++i) {
        if (pos + CentralHeaderSize > central.size())
            throwZipError(ZipMsg::ReadCentralHeader);
        const unsigned char* header = bytes(central) + pos;
        if (get32(header) != CentralHeaderSignature)
            throwZipError(ZipMsg::CentralSignature);
        const qint64 length =
            CentralHeaderSize + get16(header + 28) + get16(header + 30) + get16(header + 32);
        if (pos + length > central.size())
            throwZipError(ZipMsg::ReadCentralName);
        CentralRecord record;
        record.raw = central.mid(pos, length);
        record.name = central.mid(pos + CentralHeaderSize, get16(header + 28));
        record.compressedSize = get32(header + 20);
        record.flags = get16(header + 8);
        record.disk = get16(header + 34);
        record.offset = get32(header + 42);
        if (record.compressedSize == Max32 || record.offset == Max32)
            throwZipError(ZipMsg::Zip64NotSpanned);
        records.push_back(std::move(record));
        pos += length;
    }
    return records;
}

// Length of the data descriptor that follows an entry's data, from its first bytes.
qint64 descriptorLength(const QByteArray& start)
{
    // With its optional signature the descriptor is 16 bytes (signature, CRC and two sizes);
    // without it, 12 bytes. A start shorter than four bytes counts as having no signature.
    return start.size() >= 4 && get32(bytes(start)) == DescriptorSignature ? 16 : 12;
}
} // namespace

// Names a new volume from the set's chosen name. Disk 0 of "/x/arc.zip" becomes "/x/arc001.zip"
// and disk 11 becomes "arc012.zip": the number is the disk plus one, padded to three digits.
QString TZipComponent::spannedVolumeName(const QString& setPath, int disk)
{
    const QFileInfo info(setPath);
    const QString digits = QStringLiteral("%1").arg(disk + 1, 3, 10, QLatin1Char('0'));
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return info.dir().filePath(info.completeBaseName() + digits + suffix);
}

// Like spannedVolumeName, but it starts from an existing volume's name and replaces the last three
// characters of its base. From "arc003.zip", disk 0 gives "arc001.zip". A base shorter than three
// characters is replaced whole.
QString TZipComponent::siblingVolumeName(const QString& volumePath, int disk)
{
    const QFileInfo info(volumePath);
    const QString base = info.completeBaseName();
    const QString digits = QStringLiteral("%1").arg(disk + 1, 3, 10, QLatin1Char('0'));
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return info.dir().filePath(base.left(qMax(0, base.size() - 3)) + digits + suffix);
}

// Forwards to OnProgress only when a handler is set. Here type 0 marks an entry, 1 a copied piece,
// 3 the entry count and 4 the byte total; type 2 comes from WriteSpan and ReadSpan after a run.
void ZipSpanner::progress(int type, const QString& name, qint64 size)
{
    if (zip_.OnProgress)
        zip_.OnProgress(type, name, size);
}

void ZipSpanner::message(const QString& text)
{
    if (zip_.OnMessage)
        zip_.OnMessage(0, text);
}

// Removable drives ask for the disk; fixed and network drives hold every volume as a file.
void ZipSpanner::askForDisk(bool reading, quint64 archiveSize)
{
    // Lets the event loop run before any prompt so the interface keeps responding between volumes.
    // This is skipped when no application object exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    const VolumeInfo info = zip_.volumeInfo(root_);
    kind_ = info.kind;
    // Only removable drives need a prompt. kind_ is kept because openOutputVolume uses it for its
    // overwrite rule.
    if (kind_ != VolumeKind::Removable)
        return;
    if (zip_.Unattended)
        throwZipError(ZipMsg::NeedsUser);
    QString text;
    // A negative currentDisk_ is readSpan's state before the last volume has been found.
    if (currentDisk_ < 0) {
        text = zipMessageText(ZipMsg::InsertLastDisk);
    } else if (!reading) {
        // The size per volume is the drive size, capped by MaxVolumeSize, and the last disk is
        // estimated from it. For example, a 3,000,000-byte archive with KeepFreeOnDisk1 0 on
        // 1,000,000-byte volumes gives int(3000004 / 1000000) = 3, shown as "of 4". The estimate
        // never falls below the current disk.
        double size = info.totalBytes;
        if (zip_.MaxVolumeSize > 0 && (size <= 0 || size > double(zip_.MaxVolumeSize)))
            size = double(zip_.MaxVolumeSize);
        if (size > 0) {
            const int last = std::max<int>(
                currentDisk_, int((double(archiveSize) + double(zip_.KeepFreeOnDisk1) + 4) / size));
            text = zipMessageText(ZipMsg::InsertVolumeOf)
                       .replace(QLatin1String("%.1d of %.1d"),
                                QStringLiteral("%1 of %2").arg(currentDisk_ + 1).arg(last + 1));
        } else {
            text = zipMessageText(ZipMsg::InsertVolume)
                       .replace(QLatin1String("%.1d"), QString::number(currentDisk_ + 1));
        }
    } else {
        // When reading, the last disk is already known from the end record.
        text = zipMessageText(ZipMsg::InsertVolumeOf)
                   .replace(QLatin1String("%.1d of %.1d"),
                            QStringLiteral("%1 of %2").arg(currentDisk_ + 1).arg(lastDisk_ + 1));
    }
    text += zipMessageText(ZipMsg::InDrive).replace(QLatin1String("%s"), root_);
    // A missing handler or a false answer cancels the whole run.
    if (!zip_.OnAskDisk || !zip_.OnAskDisk(text))
        throwZipError(ZipMsg::Cancelled);
}

void ZipSpanner::closeOutputVolume()
{
    if (!volume_.isOpen())
        return;
    // The last buffered bytes are written here; close() would drop their error. The volume
    // must also be on the disk before the user is asked for the next one (or told that all is
    // done), since that disk may then be taken out.
    if (!volume_.flush() || ::fsync(volume_.handle()) != 0)
        throwZipError(ZipMsg::WriteFailed);
    volume_.close();
    // The volume gets the input archive's modification time by being reopened after closing. If it
    // cannot be reopened, the date is simply not set.
    if (inputDate_.isValid() && volume_.open(QIODevice::ReadWrite)) {
        volume_.setFileTime(inputDate_, QFileDevice::FileModificationTime);
        volume_.close();
    }
}

// Loops until a volume file is created with at least MinFreeVolumeSize of usable room, asking for
// a disk on each pass. freeBytes_ becomes the drive's free space, capped by MaxVolumeSize and
// reduced by KeepFreeOnDisk1 on disk 0. For example, 1,000,000 free with a 700,000 cap and 50,000
// kept gives 650,000 on disk 0. A volume with too little room is removed again, and only a
// removable drive can offer another disk.
void ZipSpanner::openOutputVolume()
{
    for (;;) {
        askForDisk(false, archiveSize_);
        const QString name = TZipComponent::spannedVolumeName(setPath_, currentDisk_);
        if (QFileInfo::exists(name)) {
            if (zip_.Unattended)
                throwZipError(ZipMsg::NeedsUser);
            const QString question =
                zipMessageText(ZipMsg::ConfirmOverwrite).replace(QLatin1String("%s"), name);
            // No handler counts as a refusal (-1).
            const int answer = zip_.OnConfirmOverwrite ? zip_.OnConfirmOverwrite(question) : -1;
            // No asks for another disk, which only a removable drive can offer.
            if (answer < 0 || (answer == 0 && kind_ != VolumeKind::Removable))
                throwZipError(ZipMsg::Cancelled);
            // An answer of 0 on a removable drive asks for another disk and tries the same name
            // again; a positive answer falls through and overwrites the file.
            if (answer == 0)
                continue;
        }
        volume_.setFileName(name);
        if (!volume_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throwZipError(ZipMsg::CannotCreate);
        volumeBytes_ = 0;
        const VolumeInfo info = zip_.volumeInfo(root_);
        double free = info.freeBytes;
        if (zip_.MaxVolumeSize > 0)
            free = std::min(free, double(zip_.MaxVolumeSize));
        if (currentDisk_ == 0)
            free -= double(zip_.KeepFreeOnDisk1);
        freeBytes_ = qint64(std::max(0.0, free));
        if (freeBytes_ >= zip_.MinFreeVolumeSize)
            return;
        volume_.close();
        volume_.remove();
        if (kind_ != VolumeKind::Removable || zip_.Unattended)
            throwZipError(ZipMsg::NoFreeSpace);
        if (!zip_.OnAskDisk || !zip_.OnAskDisk(zipMessageText(ZipMsg::NoFreeSpace)))
            throwZipError(ZipMsg::Cancelled);
    }
}

// Writes length bytes, filling each volume up to freeBytes_ and moving to the next disk when it is
// full. A nonzero room keeps the whole block on one volume by starting a new disk first when less
// is left. For example, a 60-byte header with room 60 goes in whole when freeBytes_ is 100, but
// starts the next disk when freeBytes_ is 40. With length 0, the call still opens a volume if none
// is open.
void ZipSpanner::writeSplit(const char* data, qint64 length, qint64 room)
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    // Cancellation is checked once per call, so it takes effect at the next write.
    if (zip_.CancelRequested)
        throwZipError(ZipMsg::Cancelled);
    while (length > 0 || !volume_.isOpen()) {
        if (!volume_.isOpen())
            openOutputVolume();
        // A header never straddles two volumes together with its name and extra field.
        if (room > 0 && freeBytes_ < room) {
            closeOutputVolume();
            ++currentDisk_;
            continue;
        }
        const qint64 part = std::min(freeBytes_, length);
        if (volume_.write(data, part) != part)
            throwZipError(ZipMsg::WriteFailed);
        data += part;
        length -= part;
        volumeBytes_ += part;
        freeBytes_ -= part;
        // The volume stays open even when it is exactly full. The next call then writes 0 bytes
        // there and moves on to the next disk.
        if (length == 0)
            return;
        closeOutputVolume();
        ++currentDisk_;
    }
}

// Rewrites the input archive as a volume set in four steps. First the span marker, then each
// entry's local header, data and descriptor in local-offset order. Then the central records, with
// disk and offset fields pointing at where each header landed. Last, the end record with the
// volume counts. An archive with Zip64 records is refused before anything is written.
void ZipSpanner::writeSpan(const QString& input, const QString& output)
{
    root_ = driveRoot(output);
    setPath_ = output;
    currentDisk_ = 0;
    if (zip_.Verbose)
        message(QStringLiteral("Now creating spanning chunks from ") + input +
                QStringLiteral(" to ") + output);
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly))
        throwZipError(ZipMsg::InputMissing);
    inputDate_ = QFileInfo(in).lastModified();
    archiveSize_ = quint64(in.size());
    FileSource source(in.handle());
    uint64_t endPos = 0;
    std::string endRecord, comment;
    if (!findEndRecord(source, endPos, endRecord, comment))
        throwZipError(ZipMsg::NotAZip);
    Zip64End zip64;
    if (readZip64End(source, endPos, zip64))
        throwZipError(ZipMsg::Zip64NotSpanned);
    const auto* end = reinterpret_cast<const unsigned char*>(endRecord.data());
    const quint64 total = get16(end + 10);
    const quint64 centralSize = get32(end + 12);
    if (centralSize > endPos)
        throwZipError(ZipMsg::ReadCentralHeader);
    const quint64 centralOffset = endPos - centralSize;
    if (!in.seek(qint64(centralOffset)))
        throwZipError(ZipMsg::InputSeek);
    std::vector<CentralRecord> records = splitCentral(in.read(qint64(centralSize)), total);
    // Offsets as stored are shifted by anything prepended to the archive.
    const qint64 shift = qint64(centralOffset) - qint64(get32(end + 16));

    const QByteArray signature("PK\x07\x08", 4);
    // Volume 0 starts with the four-byte marker that readSpan checks. Room 0 still makes
    // writeSplit open the first volume.
    writeSplit(signature.constData(), signature.size(), 0);
    progress(3, QString(), qint64(records.size()));
    progress(4, QString(), qint64(archiveSize_));
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting by offset copies entries in file order, so the input is read front to back. places
    // stays indexed by record, not by this order.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return records[a].offset < records[b].offset; });
    std::vector<EntryPlace> places(records.size());
    for (size_t index : order) {
        const CentralRecord& record = records[index];
        if (!in.seek(qint64(record.offset) + shift))
            throwZipError(ZipMsg::InputSeek);
        QByteArray header = in.read(LocalHeaderSize);
        if (header.size() != LocalHeaderSize)
            throwZipError(ZipMsg::ReadLocalHeader);
        if (get32(bytes(header)) != LocalHeaderSignature)
            throwZipError(ZipMsg::LocalSignature);
        const qint64 nameLength = get16(bytes(header) + 26);
        const qint64 extraLength = get16(bytes(header) + 28);
        const QByteArray name = in.read(nameLength);
        if (name.size() != nameLength)
            throwZipError(ZipMsg::ReadLocalName);
        const QByteArray extra = in.read(extraLength);
        if (extra.size() != extraLength)
            throwZipError(ZipMsg::ReadLocalExtra);
        const QString shown = QString::fromUtf8(name);
        message(QStringLiteral("Copying: ") + shown);
        const bool descriptor = record.flags & FlagDescriptor;
        // The progress size counts 16 bytes for a descriptor, its larger form.
        progress(0, shown,
                 LocalHeaderSize + nameLength + extraLength + qint64(record.compressedSize) +
                     (descriptor ? 16 : 0));
        header += name + extra;
        writeSplit(header.constData(), header.size(), header.size());
        // volumeBytes_ already includes the header, so subtracting its size gives the header's
        // start. Because room equals the header size, the header, name and extra field always sit
        // on one disk.
        places[index] = {currentDisk_, quint64(volumeBytes_ - header.size())};
        qint64 left = qint64(record.compressedSize);
        while (left > 0) {
            // An empty read means the file ends before the size the record claims.
            const QByteArray piece = in.read(std::min(left, CopyPiece));
            if (piece.isEmpty())
                throwZipError(ZipMsg::ReadData);
            writeSplit(piece.constData(), piece.size(), 0);
            progress(1, QString(), piece.size());
            left -= piece.size();
        }
        if (descriptor) {
            const qint64 at = in.pos();
            // Peeks at the next four bytes to choose the descriptor's length, then reads the whole
            // descriptor from the same position.
            const qint64 length = descriptorLength(in.peek(4));
            in.seek(at);
            const QByteArray tail = in.read(length);
            if (tail.size() != length)
                throwZipError(ZipMsg::ReadDescriptor);
            writeSplit(tail.constData(), tail.size(), 0);
        }
    }
    message(QStringLiteral("Copying: Central directory"));
    progress(0, QStringLiteral("Central directory"),
             qint64(centralSize + comment.size() + EndRecordSize));
    // centralDisk and firstOffset record where the first central record lands. countedDisk and
    // onCountedDisk count the records on the disk the latest record went to.
    int centralDisk = -1;
    quint64 firstOffset = 0;
    int countedDisk = -1;
    quint64 onCountedDisk = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        QByteArray raw = records[i].raw;
        auto* header = reinterpret_cast<unsigned char*>(raw.data());
        set16(header + 34, uint16_t(places[i].disk));
        set32(header + 42, uint32_t(places[i].offset));
        writeSplit(raw.constData(), raw.size(), raw.size());
        if (centralDisk < 0) {
            centralDisk = currentDisk_;
            firstOffset = quint64(volumeBytes_ - raw.size());
        }
        if (countedDisk != currentDisk_) {
            countedDisk = currentDisk_;
            onCountedDisk = 0;
        }
        ++onCountedDisk;
    }
    // An archive with no entries puts its empty directory where the end record will go.
    if (centralDisk < 0) {
        centralDisk = currentDisk_;
        firstOffset = quint64(volumeBytes_);
    }
    QByteArray endOut(endRecord.data(), EndRecordSize);
    endOut += QByteArray(comment.data(), qsizetype(comment.size()));
    auto* out = reinterpret_cast<unsigned char*>(endOut.data());
    const qint64 room = endOut.size();
    // Room for the end record first, so that the disk it lands on is known.
    if (volume_.isOpen() && freeBytes_ < room) {
        closeOutputVolume();
        ++currentDisk_;
    }
    set16(out + 4, uint16_t(currentDisk_));
    set16(out + 6, uint16_t(centralDisk));
    // The per-disk count is kept only when the end record shares a disk with the last central
    // records; a fresh disk holds none of them.
    set16(out + 8, uint16_t(currentDisk_ == countedDisk ? onCountedDisk : 0));
    // The directory offset is the first central record's position within its own volume.
    set32(out + 16, uint32_t(firstOffset));
    writeSplit(endOut.constData(), endOut.size(), room);
    closeOutputVolume();
}

// Closes the current volume and opens the given disk by its sibling name, asking for the disk on
// each try. On a non-removable drive a missing file is an error at once.
void ZipSpanner::openInputVolume(int disk)
{
    volume_.close();
    currentDisk_ = disk;
    for (;;) {
        askForDisk(true);
        volume_.setFileName(TZipComponent::siblingVolumeName(setPath_, disk));
        if (volume_.open(QIODevice::ReadOnly))
            return;
        if (kind_ != VolumeKind::Removable)
            throwZipError(ZipMsg::InputMissing);
    }
}

// Reads exactly length bytes, continuing on the next volume whenever the current one ends. It
// throws errorId on a read error or when the last disk runs out.
void ZipSpanner::readAcross(char* data, qint64 length, int errorId)
{
    while (length > 0) {
        const qint64 got = volume_.read(data, length);
        if (got < 0)
            throwZipError(errorId);
        data += got;
        length -= got;
        if (length > 0) {
            if (currentDisk_ >= lastDisk_)
                throwZipError(errorId);
            openInputVolume(currentDisk_ + 1);
        }
    }
}

// In pieces, so that a size claimed by a damaged record costs no more memory than the
// volumes really hold.
QByteArray ZipSpanner::readAcross(qint64 length, int errorId)
{
    QByteArray data;
    while (data.size() < length) {
        // The buffer grows by at most 1 MiB per step.
        const qint64 piece = std::min<qint64>(length - data.size(), 1 << 20);
        const qsizetype at = data.size();
        data.resize(at + piece);
        readAcross(data.data() + at, piece, errorId);
    }
    return data;
}

// Joins a volume set into one archive at output. It finds the last volume (the one with an end
// record) and reads the central directory from its disk. It then copies each entry in disk and
// offset order, and writes the central records and end record as for a single file with disk 0.
// The output gets the last volume's modification time.
void ZipSpanner::readSpan(const QString& input, const QString& output)
{
    root_ = driveRoot(input);
    setPath_ = input;
    currentDisk_ = -1;
    QFile last(input);
    // Loops until a file with an end record is found. On a non-removable drive, the chosen file's
    // three-digit number instead tells the user which disk was given.
    for (;;) {
        if (last.open(QIODevice::ReadOnly)) {
            FileSource source(last.handle());
            uint64_t endPos = 0;
            std::string record, comment;
            if (findEndRecord(source, endPos, record, comment))
                break;
            last.close();
        }
        const VolumeInfo info = zip_.volumeInfo(root_);
        if (info.kind != VolumeKind::Removable) {
            // For example, "arc003.zip" gives 3 and the NthDiskOfSet message; "arc001.zip" gives
            // FirstDiskOfSet.
            const int number = QFileInfo(input).completeBaseName().right(3).toInt();
            if (number == 1)
                throwZipError(ZipMsg::FirstDiskOfSet);
            throwZipError(ZipMsg::NthDiskOfSet, QString::number(number));
        }
        askForDisk(true);
    }
    inputDate_ = QFileInfo(last).lastModified();
    FileSource source(last.handle());
    uint64_t endPos = 0;
    std::string endRecord, archiveComment;
    // The search runs again on the found file to get the record itself.
    findEndRecord(source, endPos, endRecord, archiveComment);
    const auto* end = reinterpret_cast<const unsigned char*>(endRecord.data());
    lastDisk_ = get16(end + 4);
    const int centralDisk = get16(end + 6);
    const quint64 total = get16(end + 10);
    const quint64 centralSize = get32(end + 12);
    const quint64 centralOffset = get32(end + 16);
    last.close();

    QFile out(output);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throwZipError(ZipMsg::CannotCreate);
    openInputVolume(centralDisk);
    if (!volume_.seek(qint64(centralOffset)))
        throwZipError(ZipMsg::InputSeek);
    std::vector<CentralRecord> records =
        splitCentral(readAcross(qint64(centralSize), ZipMsg::ReadCentralHeader), total);
    quint64 totalBytes = 0;
    // The progress total is the record sizes plus their compressed data.
    for (const CentralRecord& record : records)
        totalBytes += quint64(record.raw.size()) + record.compressedSize;
    // Local headers come in volume order; each is matched to its record by place.
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::pair(records[a].disk, records[a].offset) <
               std::pair(records[b].disk, records[b].offset);
    });
    openInputVolume(0);
    progress(3, QString(), qint64(records.size()));
    progress(4, QString(), qint64(totalBytes));
    // Volume 0 must begin with the marker that writeSpan puts there.
    if (readAcross(4, ZipMsg::NoSpanSignature) != QByteArray("PK\x07\x08", 4))
        throwZipError(ZipMsg::NoSpanSignature);
    std::vector<quint64> newOffsets(records.size());
    for (size_t index : order) {
        const CentralRecord& record = records[index];
        // A record naming a disk past the last one cannot be in this set.
        if (record.disk > lastDisk_)
            throwZipError(ZipMsg::NoMatchingEntry);
        // A seek happens only when the entry does not start where the previous one ended.
        if (currentDisk_ != record.disk || quint64(volume_.pos()) != record.offset) {
            if (currentDisk_ != record.disk)
                openInputVolume(record.disk);
            if (!volume_.seek(qint64(record.offset)))
                throwZipError(ZipMsg::InputSeek);
        }
        QByteArray header = readAcross(LocalHeaderSize, ZipMsg::ReadLocalHeader);
        if (get32(bytes(header)) != LocalHeaderSignature)
            throwZipError(ZipMsg::LocalSignature);
        const QByteArray name = readAcross(get16(bytes(header) + 26), ZipMsg::ReadLocalName);
        // The local name must match the central name byte for byte, which catches a record that
        // points at the wrong header.
        if (name != record.name)
            throwZipError(ZipMsg::NoMatchingEntry);
        const QByteArray extra = readAcross(get16(bytes(header) + 28), ZipMsg::ReadLocalExtra);
        const QString shown = QString::fromUtf8(name);
        message(QStringLiteral("Copying: ") + shown);
        progress(0, shown,
                 LocalHeaderSize + name.size() + extra.size() + qint64(record.compressedSize));
        newOffsets[index] = quint64(out.pos());
        if (out.write(header + name + extra) != header.size() + name.size() + extra.size())
            throwZipError(ZipMsg::WriteLocal);
        // The central record's size counts, also when the local header gives 0.
        qint64 left = qint64(record.compressedSize);
        while (left > 0) {
            const qint64 piece = std::min(left, CopyPiece);
            const QByteArray data = readAcross(piece, ZipMsg::ReadData);
            if (out.write(data) != piece)
                throwZipError(ZipMsg::WriteLocal);
            left -= piece;
        }
        if (record.flags & FlagDescriptor) {
            // Reads the 12-byte form first and, when it starts with the signature, the four bytes
            // that complete the 16-byte form.
            QByteArray descriptor = readAcross(12, ZipMsg::ReadDescriptor);
            if (descriptorLength(descriptor) == 16)
                descriptor += readAcross(4, ZipMsg::ReadDescriptor);
            if (out.write(descriptor) != descriptor.size())
                throwZipError(ZipMsg::WriteLocal);
        }
    }
    const quint64 newCentral = quint64(out.pos());
    for (size_t i = 0; i < records.size(); ++i) {
        QByteArray raw = records[i].raw;
        auto* header = reinterpret_cast<unsigned char*>(raw.data());
        // The joined file is one disk, so every record gets disk 0 and its offset in the output.
        set16(header + 34, 0);
        set32(header + 42, uint32_t(newOffsets[i]));
        if (out.write(raw) != raw.size())
            throwZipError(ZipMsg::WriteCentral);
    }
    QByteArray endOut(endRecord.data(), EndRecordSize);
    auto* endBytes = reinterpret_cast<unsigned char*>(endOut.data());
    set16(endBytes + 4, 0);
    set16(endBytes + 6, 0);
    // All records are on the single disk, so its count equals the total.
    set16(endBytes + 8, uint16_t(records.size()));
    set32(endBytes + 16, uint32_t(newCentral));
    endOut += QByteArray(archiveComment.data(), qsizetype(archiveComment.size()));
    if (out.write(endOut) != endOut.size() || !out.flush())
        throwZipError(ZipMsg::WriteEnd);
    volume_.close();
    out.close();
    if (inputDate_.isValid() && out.open(QIODevice::ReadWrite)) {
        out.setFileTime(inputDate_, QFileDevice::FileModificationTime);
        out.close();
    }
}

// Runs one span operation and reports any exception through the component. It returns 0 when done,
// -7 for a ZipError, -8 for running out of memory and -9 for anything else.
int TZipComponent::runSpanStep(const std::function<void()>& step)
{
    try {
        step();
        return 0;
    } catch (const ZipError& error) {
        reportError(error);
        return -7;
    } catch (const std::bad_alloc&) {
        reportMessage(ZipMsg::OutOfMemory);
        return -8;
    } catch (const std::exception&) {
        reportMessage(ZipMsg::SpanUnknown);
        return -9;
    }
}

// addBusy_ marks the component busy during the run. Progress type 2 is sent after every run,
// failed or not.
int TZipComponent::WriteSpan(const QString& input, const QString& output)
{
    addBusy_ = true;
    const int result = runSpanStep([&] { ZipSpanner(*this).writeSpan(input, output); });
    if (OnProgress)
        OnProgress(2, QString(), 0);
    addBusy_ = false;
    return result;
}

int TZipComponent::ReadSpan(const QString& input, const QString& temporaryPath, QString& joined)
{
    extractBusy_ = true;
    joined.clear();
    QString output;
    // An existing file, or any path that is not a directory, is used as the output itself and
    // deleted first. A directory gets a new unique file, which stays after the QTemporaryFile is
    // destroyed.
    if (QFileInfo(temporaryPath).isFile() || !QFileInfo(temporaryPath).isDir()) {
        QFile::remove(temporaryPath);
        output = temporaryPath;
    } else {
        QTemporaryFile file(QDir(temporaryPath).filePath(QStringLiteral("zipXXXXXX.zip")));
        file.setAutoRemove(false);
        if (!file.open()) {
            reportMessage(ZipMsg::NoTempFile);
            extractBusy_ = false;
            return -7;
        }
        output = file.fileName();
    }
    const int result = runSpanStep([&] {
        ZipSpanner(*this).readSpan(input, output);
        // joined is set only when the join succeeds. On failure the partial output is removed.
        joined = output;
    });
    if (result != 0)
        QFile::remove(output);
    if (OnProgress)
        OnProgress(2, QString(), 0);
    extractBusy_ = false;
    return result;
}

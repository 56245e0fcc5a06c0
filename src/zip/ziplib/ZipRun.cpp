/*
 * runZip builds a ZipWriter whose run does the whole job once: readExisting reads the current
 * archive's central directory, plan collects the source files and decides which go in,
 * createTemporary opens a file beside the archive, and the old entries that stay are copied into
 * it first. New entries follow in order while fill keeps 1 MiB pieces of upcoming files deflating
 * on the pool, and addFile takes its file's pieces from the front of pending_. finish writes the
 * central directory and renames the temporary over the archive; after any earlier failure the
 * destructor deletes the temporary and the archive stays as it was.
 */
#include "ZipRun.h"

#include "ArchiveRecords.h"
#include "DeflateChunk.h"
#include "FileCollector.h"
#include "OutputFile.h"
#include "ThreadPool.h"
#include "zip/zipcore/ArchiveReader.h"
#include "zip/zipcore/DosTime.h"
#include "zip/zipcore/ZipCrypto.h"
#include "zip/zipcore/ZipFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

using namespace zipformat;

namespace {
// Sizes from here on get Zip64 fields in the local header: room for deflate's worst growth.
constexpr uint64_t Zip64LocalThreshold = 0xFF000000ull;
// Unix host in the high byte, spec version 3.0 in the low byte.
constexpr uint16_t MadeBy = (HostUnix << 8) | 30;
constexpr size_t NoEntry = size_t(-1);

std::string errorText(int error)
{
    // -1 is the code deflateChunk gives when a file ended before its collected size.
    return error == -1 ? "the file changed while it was read" : strerror(error);
}

time_t entryTime(const ArchiveEntry& entry)
{
    return entry.unixTime >= 0 ? time_t(entry.unixTime) : fromDosTime(entry.dosTime);
}

// A piece in flight: the index in adds_ of its file, whether it ends that file, and the worker's
// result.
struct Pending
{
    size_t file;
    bool last;
    std::future<ChunkResult> result;
};

class ZipWriter
{
public:
    // One worker per hardware thread, and one when that count is reported as 0.
    ZipWriter(const ZipOptions& options, Reporter& reporter)
        : options_(options), reporter_(reporter), archive_(options.archive),
          pool_(std::max(1u, std::thread::hardware_concurrency()))
    {}
    ~ZipWriter();
    int run();

private:
    bool readExisting();
    std::vector<SourceFile> plan();
    bool createTemporary();
    bool copyOld(const ArchiveEntry& entry);
    void fill();
    bool addDirectory(const SourceFile& file);
    // False only for a failure of the whole run; a file that cannot be read is skipped.
    bool addFile(size_t index, bool& added);
    bool skipFile(size_t index, const std::string& message);
    bool finish();
    void removeMoved();
    // Reports with the cancel code once the caller asked to stop, otherwise as a file error;
    // always false so callers can return its result.
    bool fatal(const std::string& text)
    {
        reporter_.message(reporter_.cancelled() ? ZIPLIB_ERROR_CANCELLED : ZIPLIB_ERROR_FILE, text);
        return false;
    }

    const ZipOptions& options_;
    Reporter& reporter_;
    std::string archive_; // where the archive lies, links resolved
    ThreadPool pool_;
    bool exists_ = false;
    struct stat archiveStatus_ = {};
    int archiveFd_ = -1;
    std::unique_ptr<FileSource> source_;
    ArchiveDirectory old_;
    std::vector<bool> replaced_;
    std::vector<SourceFile> adds_;
    std::vector<size_t> replaces_; // per file to add: the old entry it replaces, or NoEntry
    std::vector<std::string> folders_;
    std::vector<bool> stored_; // per file to add: it went in (a file that failed stays)
    std::vector<ArchiveEntry> central_;
    std::string temporary_;
    int fd_ = -1;
    std::unique_ptr<OutputFile> out_;
    std::deque<Pending> pending_;
    size_t nextFile_ = 0;
    uint64_t nextOffset_ = 0;
    // nextFile_, nextOffset_ and nextFd_ track where fill queues the next piece: the file, the
    // offset in it, and its descriptor shared by its pieces.
    std::shared_ptr<int> nextFd_;
    // Files fill could not open, by index, with their errno; addFile reports them.
    std::map<size_t, int> openErrors_;
    std::mt19937 random_{std::random_device{}()};
};

ZipWriter::~ZipWriter()
{
    // The pool, destroyed after this body, still runs any pieces left in its queue before its
    // threads end.
    pending_.clear();
    if (fd_ >= 0)
        close(fd_);
    // Set until finish renames the temporary, so a failed run removes its partial archive.
    if (!temporary_.empty())
        unlink(temporary_.c_str());
    if (archiveFd_ >= 0)
        close(archiveFd_);
}

bool ZipWriter::readExisting()
{
    // An archive reached through a link is rewritten where it lies, so that the link stays.
    if (char* real = realpath(archive_.c_str(), nullptr)) {
        archive_ = real;
        free(real);
    }
    // No archive at that path: a new one will be created.
    if (stat(archive_.c_str(), &archiveStatus_) != 0)
        return true;
    exists_ = true;
    archiveFd_ = open(archive_.c_str(), O_RDONLY | O_CLOEXEC);
    if (archiveFd_ < 0)
        return fatal(options_.archive + ": cannot open (" + errorText(errno) + ")");
    source_ = std::make_unique<FileSource>(archiveFd_);
    std::string error;
    // A directory that cannot be read stops the run with a format error rather than through fatal.
    if (!readArchiveDirectory(*source_, old_, error)) {
        reporter_.message(ZIPLIB_ERROR_FORMAT,
                          options_.archive + ": " + error + "; the archive was left as it is");
        return false;
    }
    // One flag per old entry, set by plan when a new file takes its name.
    replaced_.assign(old_.entries.size(), false);
    return true;
}

// Decides which collected files go in, following update, freshen or replace.
std::vector<SourceFile> ZipWriter::plan()
{
    CollectOptions collect;
    collect.recurse = options_.recurse;
    collect.hidden = options_.hidden;
    collect.junkDirNames = options_.junkDirNames;
    collect.dirEntries = options_.dirEntries;
    collect.forceDos = options_.forceDos;
    // Keeps the archive out when its own folder is collected.
    if (exists_) {
        collect.skipDevice = archiveStatus_.st_dev;
        collect.skipInode = archiveStatus_.st_ino;
    }
    CollectResult collected = collectFiles(options_.specs, collect);
    folders_ = std::move(collected.folders);
    for (const std::string& warning : collected.warnings)
        reporter_.message(ZIPLIB_ERROR_WARNING, warning);
    std::map<std::string, size_t> byName;
    // With duplicate names in the old archive, emplace keeps the first, so only that one can be
    // replaced.
    for (size_t i = 0; i < old_.entries.size(); ++i)
        byName.emplace(old_.entries[i].name, i);
    std::vector<SourceFile> adds;
    replaces_.clear();
    for (SourceFile& file : collected.files) {
        const auto found = byName.find(file.storedName);
        if (found == byName.end()) {
            // Freshen only replaces: a file with no entry yet is left out.
            if (options_.freshen && !options_.update)
                continue;
        } else if (options_.update || options_.freshen) {
            const ArchiveEntry& entry = old_.entries[found->second];
            // Update and freshen skip a file not newer than its entry; an entry with only a DOS
            // time gets one more second, so an entry at 10:00:00 and a file at 10:00:01 is
            // skipped.
            if (file.status.st_mtime <= entryTime(entry) + (entry.unixTime < 0 ? 1 : 0))
                continue;
        }
        if (found != byName.end())
            replaced_[found->second] = true;
        replaces_.push_back(found == byName.end() ? NoEntry : found->second);
        adds.push_back(std::move(file));
    }
    // No files at all is an error; files that were all up to date is only verbose info.
    if (adds.empty() && collected.files.empty())
        reporter_.message(ZIPLIB_ERROR_NOTHING, "nothing to do: no files matched");
    else if (adds.empty())
        reporter_.info("nothing to do: the archive is up to date");
    return adds;
}

bool ZipWriter::createTemporary()
{
    const size_t slash = archive_.rfind('/');
    // The temporary goes in the archive's folder so the final rename stays on one file system; its
    // name is the archive name with a leading dot and six random characters.
    const std::string folder =
        slash == std::string::npos ? std::string() : archive_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? archive_ : archive_.substr(slash + 1);
    std::string pattern = folder + "." + base + ".XXXXXX";
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        return fatal(options_.archive + ": cannot create a temporary file (" + errorText(errno) +
                     ")");
    temporary_ = pattern;
    out_ = std::make_unique<OutputFile>(fd_);
    reporter_.info("temporary archive: " + temporary_);
    return true;
}

// An entry kept from the old archive is copied as it is: header, data and descriptor.
bool ZipWriter::copyOld(const ArchiveEntry& entry)
{
    unsigned char header[LocalHeaderSize];
    if (!source_->readExactly(entry.localOffset, header, sizeof header) ||
        get32(header) != LocalHeaderSignature)
        return fatal(options_.archive + ": damaged local header of " + entry.name);
    // The span is the fixed header, the name and extra lengths of the local header itself, which
    // may differ from the central record's, and the data.
    uint64_t length =
        LocalHeaderSize + get16(header + 26) + get16(header + 28) + entry.compressedSize;
    if (entry.flags & FlagDescriptor) {
        unsigned char signature[4] = {};
        source_->readExactly(entry.localOffset + length, signature, sizeof signature);
        const bool wide = entry.compressedSize >= Max32 || entry.uncompressedSize >= Max32;
        // A descriptor holds a CRC and two sizes, 4 bytes each or 8 for Zip64, after an optional
        // signature: a 100-byte entry with an 8-byte name, no extra and a signed 32-bit descriptor
        // spans 30 + 8 + 100 + 4 + 12 = 154 bytes.
        length += (get32(signature) == DescriptorSignature ? 4 : 0) + (wide ? 20 : 12);
    }
    // The whole entry must end at or before the old central directory.
    if (entry.localOffset > old_.centralOffset || length > old_.centralOffset - entry.localOffset)
        return fatal(options_.archive + ": entry " + entry.name + " lies outside the archive");
    ArchiveEntry copy = entry;
    copy.localOffset = out_->position();
    // The old Zip64 field goes, because centralRecord adds a new one when the new offset or sizes
    // need it.
    copy.extra = withoutExtraField(entry.extra, Zip64ExtraTag);
    std::string buffer;
    for (uint64_t done = 0; done < length;) {
        const size_t piece = size_t(std::min<uint64_t>(length - done, ChunkSize));
        buffer.resize(piece);
        if (!source_->readExactly(entry.localOffset + done, buffer.data(), piece))
            return fatal(options_.archive + ": cannot read entry " + entry.name);
        if (!out_->write(buffer))
            return fatal("cannot write the temporary archive (" + errorText(out_->error()) + ")");
        done += piece;
    }
    central_.push_back(std::move(copy));
    return true;
}

// Keeps a few pieces ahead in the workers, in the order they are written.
void ZipWriter::fill()
{
    // Two pieces per hardware thread plus two are kept in flight: with 4 threads, 10 pieces, so
    // about 10 MiB of input read ahead.
    const size_t window = 2 * std::max(1u, std::thread::hardware_concurrency()) + 2;
    while (pending_.size() < window && nextFile_ < adds_.size()) {
        const SourceFile& file = adds_[nextFile_];
        if (file.isDirectory()) {
            ++nextFile_;
            continue;
        }
        if (!nextFd_) {
            int error = 0;
            nextFd_ = openShared(file.path, error);
            if (!nextFd_) {
                // The file is passed over here and its error waits for addFile.
                openErrors_[nextFile_++] = error;
                continue;
            }
        }
        const uint64_t size = uint64_t(file.status.st_size);
        ChunkJob job;
        job.fd = nextFd_;
        job.offset = nextOffset_;
        // A 2.5 MiB file gives pieces at 0, 1 MiB and 2 MiB, the last 0.5 MiB long and marked
        // last; an empty file gives one piece of length 0 that is both last and single.
        job.length = size_t(std::min<uint64_t>(ChunkSize, size - nextOffset_));
        job.last = nextOffset_ + job.length >= size;
        job.single = nextOffset_ == 0 && job.last;
        job.level = options_.level;
        pending_.push_back(
            {nextFile_, job.last, pool_.run<ChunkResult>([job] { return deflateChunk(job); })});
        nextOffset_ += job.length;
        if (job.last) {
            ++nextFile_;
            nextOffset_ = 0;
            // Dropping this pointer leaves the descriptor open until the file's last queued piece
            // lets go of it.
            nextFd_.reset();
        }
    }
}

bool ZipWriter::addDirectory(const SourceFile& file)
{
    ArchiveEntry entry;
    // 20 is the DOS host with version 2.0, used with forceDos.
    entry.madeBy = options_.forceDos ? 20 : MadeBy;
    entry.versionNeeded = 10;
    // The UTF-8 flag only for names that are valid UTF-8 and not plain ASCII.
    entry.flags = isValidUtf8(file.storedName) ? FlagUtf8 : 0;
    if (std::all_of(file.storedName.begin(), file.storedName.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        entry.flags = 0;
    entry.dosTime = toDosTime(file.status.st_mtime);
    entry.name = file.storedName;
    // Unix mode in the high 16 bits unless forceDos; 0x10 is the DOS folder attribute.
    entry.externalAttributes = (options_.forceDos ? 0 : uint32_t(file.status.st_mode) << 16) | 0x10;
    entry.extra = unixTimeExtra(file.status.st_mtime);
    entry.unixTime = file.status.st_mtime;
    entry.localOffset = out_->position();
    size_t zip64Offset = 0;
    // A folder entry has no data: CRC and sizes stay 0 and nothing is patched.
    if (!out_->write(localHeader(entry, false, zip64Offset)))
        return fatal("cannot write the temporary archive (" + errorText(out_->error()) + ")");
    central_.push_back(std::move(entry));
    return true;
}

bool ZipWriter::addFile(size_t index, bool& added)
{
    added = false;
    const SourceFile& file = adds_[index];
    const uint64_t size = uint64_t(file.status.st_size);
    reporter_.newFile(file.storedName, int64_t(size));
    // fill runs first so that this file's open, if not yet tried, happens now and a failure shows
    // up in openErrors_.
    fill();
    if (const auto error = openErrors_.find(index); error != openErrors_.end())
        return skipFile(index, file.path + ": " + errorText(error->second));
    const bool encrypt = options_.encrypt;
    // Decided from the collected size before any data is written, since the header's layout cannot
    // change afterwards.
    const bool zip64 = size >= Zip64LocalThreshold;
    ArchiveEntry entry;
    entry.madeBy = options_.forceDos ? 20 : MadeBy;
    entry.versionNeeded = 20;
    const bool ascii = std::all_of(file.storedName.begin(), file.storedName.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    entry.flags = uint16_t((ascii || !isValidUtf8(file.storedName) ? 0 : FlagUtf8) |
                           (encrypt ? FlagEncrypted | FlagDescriptor : 0));
    // Deflate option bits 1 and 2: levels 8 and 9 say maximum, 1 and 2 say super fast, 3 to 7 say
    // normal.
    if (options_.level > 0)
        entry.flags |= options_.level >= 8 ? 0x0002 : (options_.level <= 2 ? 0x0006 : 0);
    entry.method = options_.level == 0 ? MethodStored : MethodDeflated;
    entry.dosTime = toDosTime(file.status.st_mtime);
    entry.name = file.storedName;
    entry.externalAttributes = options_.forceDos ? ((file.status.st_mode & S_IWUSR) ? 0 : 0x01)
                                                 : uint32_t(file.status.st_mode) << 16;
    entry.extra = unixTimeExtra(file.status.st_mtime);
    entry.unixTime = file.status.st_mtime;
    entry.uncompressedSize = size;
    const uint64_t start = out_->position();
    entry.localOffset = start;
    size_t zip64Offset = 0;
    // Written with CRC and sizes still 0; they are patched once all pieces are in.
    if (!out_->write(localHeader(entry, zip64, zip64Offset)))
        return fatal("cannot write the temporary archive (" + errorText(out_->error()) + ")");
    std::optional<ZipCrypto> crypto;
    uint64_t compressed = 0;
    if (encrypt) {
        crypto.emplace(options_.password);
        // The 12-byte encryption header: random bytes, the last taken from the DOS time so readers
        // can check the password.
        unsigned char header[ZipCryptoHeaderSize];
        for (unsigned char& byte : header)
            byte = uint8_t(random_());
        header[ZipCryptoHeaderSize - 1] = uint8_t(entry.dosTime >> 8);
        crypto->encrypt(header, sizeof header);
        out_->write(header, sizeof header);
        compressed += ZipCryptoHeaderSize;
    }
    uint32_t crc = uint32_t(crc32_z(0, nullptr, 0));
    int readError = 0;
    bool stored = options_.level == 0;
    for (;;) {
        fill();
        // This file's pieces sit at the front of pending_; the loop ends at the first piece of
        // another file or when none are left.
        if (pending_.empty() || pending_.front().file != index)
            break;
        // Waits for the worker; pieces are consumed in file order even when later ones finish
        // first.
        ChunkResult chunk = pending_.front().result.get();
        pending_.pop_front();
        // After a failed read the remaining pieces of this file are only drained.
        if (readError != 0)
            continue;
        if (chunk.error != 0) {
            readError = chunk.error;
            // If fill is still queuing this file it moves on to the next; pieces already queued
            // are drained by this loop.
            if (nextFile_ == index) { // stop reading the rest of this file
                ++nextFile_;
                nextOffset_ = 0;
                nextFd_.reset();
            }
            continue;
        }
        // At level 0 stored is already true; otherwise only a single-piece file can come back
        // stored.
        stored = stored || chunk.stored;
        // crc32_combine joins the running CRC with the piece's CRC over its length, giving the CRC
        // of the whole file.
        crc = uint32_t(crc32_combine(crc, chunk.crc, z_off_t(chunk.length)));
        if (crypto)
            crypto->encrypt(reinterpret_cast<unsigned char*>(chunk.data.data()), chunk.data.size());
        if (!out_->write(chunk.data))
            return fatal("cannot write the temporary archive (" + errorText(out_->error()) + ")");
        compressed += chunk.data.size();
        if (!reporter_.progress(int64_t(chunk.length)))
            return fatal("operation cancelled");
    }
    if (readError != 0) {
        // Cuts the partial entry, header included, off the temporary archive.
        if (!out_->truncate(start))
            return fatal("cannot write the temporary archive (" + errorText(out_->error()) + ")");
        return skipFile(index, file.path + ": " + errorText(readError) + "; not added");
    }
    // A file below the Zip64 threshold has no room for 64-bit sizes in its header.
    if (!zip64 && compressed >= Max32)
        return fatal(file.path + ": grew past the 4 GiB limit while it was read");
    entry.crc = crc;
    entry.compressedSize = compressed;
    entry.method = stored ? MethodStored : MethodDeflated;
    if (stored)
        entry.flags &= uint16_t(~0x0006);
    unsigned char patch[4];
    set16(patch, entry.flags);
    set16(patch + 2, entry.method);
    // Patches flags and method, bytes 6 to 9: Method is at 8 and the flags just before it; a
    // single-piece file may have switched to stored.
    out_->patch(start + LocalHeaderLayout::Method - 2, patch, 4);
    // Encrypted entries keep zeros in the header and carry CRC and sizes in a descriptor after the
    // data, 64-bit with zip64.
    if (encrypt) {
        std::string descriptor;
        put32(descriptor, DescriptorSignature);
        put32(descriptor, crc);
        if (zip64) {
            put64(descriptor, compressed);
            put64(descriptor, size);
        } else {
            put32(descriptor, uint32_t(compressed));
            put32(descriptor, uint32_t(size));
        }
        out_->write(descriptor);
    } else {
        std::string values;
        put32(values, crc);
        put32(values, zip64 ? Max32 : uint32_t(compressed));
        put32(values, zip64 ? Max32 : uint32_t(size));
        // CRC, compressed size and uncompressed size lie back to back at offsets 14, 18 and 22.
        out_->patch(start + LocalHeaderLayout::Crc, values.data(), values.size());
        if (zip64) {
            std::string sizes;
            put64(sizes, size);
            put64(sizes, compressed);
            // In the Zip64 field the uncompressed size comes first, as localHeader reserved it.
            out_->patch(start + zip64Offset, sizes.data(), sizes.size());
        }
    }
    // The patches and the descriptor write are checked here together, since OutputFile keeps its
    // first error.
    if (out_->error() != 0)
        return fatal("cannot write the temporary archive (" + errorText(out_->error()) + ")");
    if (zip64)
        entry.versionNeeded = 45;
    central_.push_back(std::move(entry));
    added = true;
    reporter_.info("adding: " + file.storedName);
    return true;
}

// A file that cannot be read stays out; the entry it was to replace is kept as it was.
bool ZipWriter::skipFile(size_t index, const std::string& message)
{
    const size_t old = replaces_[index];
    reporter_.message(ZIPLIB_ERROR_FILE,
                      old == NoEntry ? message : message + "; the archive keeps its earlier copy");
    // run skipped the old entry because plan marked it replaced, so it is copied now; false only
    // if that copy fails.
    return old == NoEntry || copyOld(old_.entries[old]);
}

bool ZipWriter::finish()
{
    // The central directory starts right after the last entry.
    const uint64_t centralOffset = out_->position();
    for (const ArchiveEntry& entry : central_)
        if (!out_->write(centralRecord(entry)))
            break;
    const uint64_t centralSize = out_->position() - centralOffset;
    out_->write(endRecords(central_.size(), centralOffset, centralSize, old_.comment));
    // The data reaches the disk before the rename below replaces the archive.
    if (!out_->flush() || fdatasync(fd_) != 0)
        return fatal("cannot write the temporary archive (" +
                     errorText(out_->error() ? out_->error() : errno) + ")");
    mode_t mode = 0666;
    // A replaced archive keeps its permission bits; a new one gets 0666 less the umask, read by
    // setting it and putting it back: umask 022 gives 0644.
    if (exists_) {
        mode = archiveStatus_.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    fchmod(fd_, mode);
    // fd_ is cleared first so the destructor does not close it again.
    const int fd = std::exchange(fd_, -1);
    if (close(fd) != 0)
        return fatal("cannot write the temporary archive (" + errorText(errno) + ")");
    // The rename replaces the archive in one step; archive_ is the resolved path, so a link to the
    // archive stays a link.
    if (rename(temporary_.c_str(), archive_.c_str()) != 0)
        return fatal(options_.archive + ": cannot replace (" + errorText(errno) + ")");
    // From here the temporary is the archive, so the destructor must not delete it.
    temporary_.clear();
    if (options_.zipTime && !central_.empty()) {
        time_t latest = 0;
        for (const ArchiveEntry& entry : central_)
            latest = std::max(latest, entryTime(entry));
        // Access time is left as it is; modification time becomes the newest entry's.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {latest, 0}};
        utimensat(AT_FDCWD, archive_.c_str(), times, 0);
    }
    return true;
}

// Moving deletes what was stored, files first and then folders from the deepest up. A file
// that changed since it was found (its archived copy may lack the change) stays.
void ZipWriter::removeMoved()
{
    for (size_t i = 0; i < adds_.size(); ++i) {
        const SourceFile& file = adds_[i];
        // Only files that went in are removed; folders are handled below.
        if (!stored_[i] || file.isDirectory())
            continue;
        struct stat now;
        // The file must still be the same inode with the same size and nanosecond modification
        // time as when it was collected.
        if (stat(file.path.c_str(), &now) != 0 || now.st_dev != file.status.st_dev ||
            now.st_ino != file.status.st_ino || now.st_size != file.status.st_size ||
            now.st_mtim.tv_sec != file.status.st_mtim.tv_sec ||
            now.st_mtim.tv_nsec != file.status.st_mtim.tv_nsec)
            reporter_.message(ZIPLIB_ERROR_WARNING,
                              file.path + ": changed after it was stored, not removed");
        else if (unlink(file.path.c_str()) != 0)
            reporter_.message(ZIPLIB_ERROR_WARNING,
                              file.path + ": not removed (" + errorText(errno) + ")");
    }
    // Only folders left empty go: rmdir refuses the others.
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it)
        rmdir(it->c_str());
}

int ZipWriter::run()
{
    if (options_.encrypt && options_.password.empty()) {
        reporter_.message(ZIPLIB_ERROR_PARAMETER, "encryption needs a password");
        return 0;
    }
    if (!readExisting())
        return 0;
    adds_ = plan();
    if (adds_.empty())
        return 0;
    if (!createTemporary())
        return 0;
    int64_t total = 0;
    for (const SourceFile& file : adds_)
        total += file.isDirectory() ? 0 : int64_t(file.status.st_size);
    reporter_.totalFiles(int64_t(adds_.size()));
    reporter_.totalSize(total);
    // Old entries not being replaced are copied first, so new entries follow them in the archive.
    for (size_t i = 0; i < old_.entries.size(); ++i)
        if (!replaced_[i] && !copyOld(old_.entries[i]))
            return 0;
    int count = 0;
    stored_.assign(adds_.size(), false);
    for (size_t i = 0; i < adds_.size(); ++i) {
        bool added = false;
        // A cancel from any callback stops before the next entry; the temporary is removed and the
        // archive left as it was.
        if (reporter_.cancelled()) {
            fatal("operation cancelled; the archive was left as it was");
            return 0;
        }
        if (adds_[i].isDirectory()) {
            reporter_.newFile(adds_[i].storedName, 0);
            if (!addDirectory(adds_[i]))
                return 0;
            added = true;
        } else if (!addFile(i, added)) {
            return 0;
        }
        stored_[i] = added;
        count += added ? 1 : 0;
    }
    // When every file failed, the temporary is discarded instead of rewriting the archive with
    // only old entries.
    if (count == 0) {
        reporter_.message(ZIPLIB_ERROR_NOTHING, "nothing could be added");
        return 0;
    }
    if (!finish())
        return 0;
    // Sources are removed only after the new archive is in place.
    if (options_.move)
        removeMoved();
    reporter_.endOfBatch();
    return count;
}
} // namespace

int runZip(const ZipOptions& options, Reporter& reporter)
{
    // Each call uses a new writer, with its own pool and temporary file.
    return ZipWriter(options, reporter).run();
}

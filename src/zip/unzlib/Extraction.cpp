/*
 * Extracts or tests the selected entries of an archive and reports through a Reporter. run opens
 * the archive and reads its central directory. checkLayout then refuses overlapping data and
 * records the offset each entry's data must stay below, and select picks entries by name or
 * pattern. Each selected entry goes to testEntry or extractEntry. Extraction resolves every path
 * beneath a descriptor on the current directory and writes files and links under temporary names,
 * renaming them into place, so a failed entry leaves no partial file.
 */
#include "Extraction.h"

#include "EntryPath.h"
#include "SafeFolder.h"
#include "zip/zipcore/ArchiveReader.h"
#include "zip/zipcore/CodePage437.h"
#include "zip/zipcore/DosTime.h"
#include "zip/zipcore/EntryDecoder.h"
#include "zip/zipcore/ZipFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr size_t MaxLinkTarget = 4096;

// Owns a file descriptor and closes it when destroyed. release gives up ownership so the caller
// can close it and check the result.
class Fd
{
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string errorText(int error)
{
    return strerror(error);
}

// Maps decoder outcomes to reported error codes. Damaged, and anything unlisted, report as a
// format error.
int errorCodeFor(DecodeResult result)
{
    switch (result) {
    case DecodeResult::NeedPassword:
    case DecodeResult::BadPassword:
        return ZIPLIB_ERROR_PASSWORD;
    case DecodeResult::Unsupported:
        return ZIPLIB_ERROR_UNSUPPORTED;
    case DecodeResult::CrcError:
    case DecodeResult::SizeMismatch:
        return ZIPLIB_ERROR_CRC;
    case DecodeResult::Stopped:
        return ZIPLIB_ERROR_FILE;
    case DecodeResult::Damaged:
    case DecodeResult::Ok:
        break;
    }
    return ZIPLIB_ERROR_FORMAT;
}

// Loops because write may store fewer bytes than asked. An interrupted call is retried, while an
// error or a zero-byte write returns false and leaves errno for the caller.
bool writeAll(int fd, const unsigned char* data, size_t length)
{
    while (length > 0) {
        const ssize_t done = write(fd, data, length);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        length -= size_t(done);
    }
    return true;
}

// A negative stored Unix time marks it as absent, and the DOS date and time are converted instead.
time_t entryTime(const ArchiveEntry& entry)
{
    return entry.unixTime >= 0 ? time_t(entry.unixTime) : fromDosTime(entry.dosTime);
}

class Extractor
{
public:
    Extractor(const ExtractOptions& options, Reporter& reporter)
        : options_(options), reporter_(reporter)
    {}
    int run();

private:
    bool checkLayout();
    std::vector<size_t> select();
    bool process(size_t index);
    bool testEntry(const ArchiveEntry& entry, const std::string& name, uint64_t limit);
    bool extractEntry(const ArchiveEntry& entry, const std::string& name, uint64_t limit);
    bool wanted(const ArchiveEntry& entry, int folder, const std::string& leaf,
                const std::string& name);
    bool writeFile(const ArchiveEntry& entry, const std::string& name, uint64_t limit, int folder,
                   const std::string& leaf);
    bool writeLink(const ArchiveEntry& entry, const std::string& name, uint64_t limit, int folder,
                   const std::vector<std::string>& components);
    bool fail(int code, const std::string& name, const std::string& detail)
    {
        reporter_.message(code, name + ": " + detail);
        return false;
    }

    // limits_ holds, per entry index, the offset that entry's data must stay below; checkLayout
    // fills it. root_ is the destination folder descriptor, or -1 when testing; the Fd local in
    // run owns it for the whole loop.
    const ExtractOptions& options_;
    Reporter& reporter_;
    ArchiveDirectory directory_;
    std::vector<uint64_t> limits_;
    std::unique_ptr<FileSource> source_;
    int root_ = -1;
};

int Extractor::run()
{
    Fd archive(open(options_.archive.c_str(), O_RDONLY | O_CLOEXEC));
    if (archive.get() < 0) {
        reporter_.message(ZIPLIB_ERROR_FILE,
                          options_.archive + ": cannot open (" + errorText(errno) + ")");
        return 0;
    }
    // The archive Fd keeps the descriptor open until run returns, covering every decode below.
    source_ = std::make_unique<FileSource>(archive.get());
    std::string error;
    if (!readArchiveDirectory(*source_, directory_, error)) {
        reporter_.message(ZIPLIB_ERROR_FORMAT, options_.archive + ": " + error);
        return 0;
    }
    if (!checkLayout())
        return 0;
    const std::vector<size_t> selected = select();
    // Testing writes nothing, so no destination is opened. Otherwise the current directory is
    // opened with O_PATH, and every output path is resolved beneath it.
    const Fd root(options_.test ? -1 : open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!options_.test) {
        if (root.get() < 0) {
            reporter_.message(ZIPLIB_ERROR_FILE, "cannot open the destination folder");
            return 0;
        }
        root_ = root.get();
    }
    // Each size is clamped before the signed conversion, so a huge stored size cannot turn
    // negative.
    int64_t totalSize = 0;
    for (size_t index : selected)
        totalSize += int64_t(std::min<uint64_t>(directory_.entries[index].uncompressedSize,
                                                uint64_t(INT64_MAX / 2)));
    reporter_.totalFiles(int64_t(selected.size()));
    reporter_.totalSize(totalSize);
    int successes = 0;
    // Cancellation is checked between entries. Entries already finished stay on disk, and only the
    // successes are counted.
    for (size_t index : selected) {
        if (reporter_.cancelled())
            break;
        if (process(index))
            ++successes;
    }
    if (reporter_.cancelled())
        reporter_.message(ZIPLIB_ERROR_CANCELLED, "operation cancelled");
    reporter_.endOfBatch();
    return successes;
}

// Every entry's data must end before the next local header and before the central
// directory; two records sharing data are the shape of a zip bomb and refused outright.
bool Extractor::checkLayout()
{
    const auto& entries = directory_.entries;
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return entries[a].localOffset < entries[b].localOffset; });
    // Entries are walked in on-disk order. Each needs room for its local header and compressed
    // data before the next header, or before the central directory for the last one. With entries
    // at 0 and 100, the first passes only if LocalHeaderSize plus its compressed size is at most
    // 100. Two entries at one offset leave a gap of 0 and fail. The first two tests keep the
    // subtraction from wrapping.
    limits_.assign(entries.size(), directory_.centralOffset);
    for (size_t i = 0; i < order.size(); ++i) {
        const ArchiveEntry& entry = entries[order[i]];
        const uint64_t next =
            i + 1 < order.size() ? entries[order[i + 1]].localOffset : directory_.centralOffset;
        const uint64_t least = zipformat::LocalHeaderSize + entry.compressedSize;
        if (entry.localOffset > next || entry.compressedSize > next ||
            next - entry.localOffset < least) {
            reporter_.message(ZIPLIB_ERROR_FORMAT,
                              options_.archive + ": entries overlap or lie outside the "
                                                 "archive (possible zip bomb); nothing extracted");
            return false;
        }
        limits_[order[i]] = next;
    }
    return true;
}

// An empty spec list selects every entry. A spec matches by exact name or as an fnmatch pattern
// with no flags, so * also matches across /. An entry matched by several specs is selected once,
// and each spec that matched nothing is reported.
std::vector<size_t> Extractor::select()
{
    std::vector<size_t> selected;
    std::vector<bool> specUsed(options_.specs.size(), false);
    for (size_t i = 0; i < directory_.entries.size(); ++i) {
        const ArchiveEntry& entry = directory_.entries[i];
        const std::string name = storedTextToUtf8(entry.name, entry.madeBy, entry.flags);
        bool match = options_.specs.empty();
        for (size_t s = 0; s < options_.specs.size(); ++s)
            if (name == options_.specs[s] ||
                fnmatch(options_.specs[s].c_str(), name.c_str(), 0) == 0) {
                specUsed[s] = true;
                match = true;
            }
        if (match)
            selected.push_back(i);
    }
    for (size_t s = 0; s < options_.specs.size(); ++s)
        if (!specUsed[s])
            reporter_.message(ZIPLIB_ERROR_NOTHING, options_.specs[s] + ": no matching entry");
    return selected;
}

bool Extractor::process(size_t index)
{
    const ArchiveEntry& entry = directory_.entries[index];
    // Converted the same way as in select, so messages and path checks see the name the user
    // matched against.
    const std::string name = storedTextToUtf8(entry.name, entry.madeBy, entry.flags);
    reporter_.newFile(name, int64_t(std::min<uint64_t>(entry.uncompressedSize, INT64_MAX)));
    if (options_.test)
        return testEntry(entry, name, limits_[index]);
    return extractEntry(entry, name, limits_[index]);
}

bool Extractor::testEntry(const ArchiveEntry& entry, const std::string& name, uint64_t limit)
{
    // A directory entry with no data has nothing to check and counts as passed.
    if (entry.isDirectory() && entry.compressedSize == 0)
        return true;
    std::string detail;
    const DecodeResult result = decodeEntry(
        *source_, entry, limit, options_.password,
        [this](const unsigned char*, size_t length) { return reporter_.progress(int64_t(length)); },
        detail);
    // A decode stopped by cancellation fails quietly; run reports the cancellation once.
    if (result == DecodeResult::Stopped && reporter_.cancelled())
        return false;
    if (result != DecodeResult::Ok)
        return fail(errorCodeFor(result), name, detail);
    reporter_.info("testing: " + name + "  OK");
    return true;
}

bool Extractor::extractEntry(const ArchiveEntry& entry, const std::string& name, uint64_t limit)
{
    std::vector<std::string> components;
    std::string reason;
    // The name is checked before any folder is touched, so a refused name creates nothing.
    if (!entryPathComponents(name, components, reason))
        return fail(ZIPLIB_ERROR_UNSAFE, name, "refused: " + reason);
    if (entry.isDirectory()) {
        if (!options_.dirNames)
            return true;
        Fd folder(openFolderBeneath(root_, components, components.size(), true));
        if (folder.get() < 0)
            return fail(ZIPLIB_ERROR_FILE, name, "cannot create folder (" + errorText(errno) + ")");
        return true;
    }
    // Without folder names only the leaf is kept: "a/b/c.txt" is written as c.txt in the
    // destination itself.
    if (!options_.dirNames)
        components.erase(components.begin(), components.end() - 1);
    // Opens the folder formed by every component but the leaf, beneath root_. ELOOP and EXDEV from
    // it are reported with ZIPLIB_ERROR_UNSAFE rather than as plain file errors.
    Fd folder(openFolderBeneath(root_, components, components.size() - 1, true));
    if (folder.get() < 0) {
        const int error = errno;
        return fail(error == ELOOP || error == EXDEV ? ZIPLIB_ERROR_UNSAFE : ZIPLIB_ERROR_FILE,
                    name, "cannot create its folder (" + errorText(error) + ")");
    }
    const std::string& leaf = components.back();
    // Existing files are judged before anything is decoded. False means skipped or refused, and
    // the entry is not counted as a success.
    if (!wanted(entry, folder.get(), leaf, name))
        return false;
    if (entry.isSymlink())
        return writeLink(entry, name, limit, folder.get(), components);
    return writeFile(entry, name, limit, folder.get(), leaf);
}

// Applies overwrite, update and freshen against what is already there.
bool Extractor::wanted(const ArchiveEntry& entry, int folder, const std::string& leaf,
                       const std::string& name)
{
    struct stat status;
    // The leaf is inspected without following links, so an existing link is judged as itself. A
    // missing leaf is written unless freshen is set without update, since freshen alone only
    // replaces files already present.
    if (fstatat(folder, leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (options_.freshen && !options_.update) {
            reporter_.info(name + ": not there, not freshened");
            return false;
        }
        return true;
    }
    if (S_ISDIR(status.st_mode)) {
        fail(ZIPLIB_ERROR_FILE, name, "a folder of that name is in the way");
        return false;
    }
    if (options_.update || options_.freshen) {
        // DOS times have two-second steps, so without a Unix time the stored time gets one second
        // of slack. A stored 1000 against an on-disk 999 still counts as not older and is skipped.
        if (entryTime(entry) <= status.st_mtime + (entry.unixTime < 0 ? 1 : 0)) {
            reporter_.info(name + ": the file is not older, skipped");
            return false;
        }
        return true;
    }
    // Plain extraction replaces an existing file only when overwrite is set; a refusal is reported
    // as a warning.
    if (!options_.overwrite) {
        fail(ZIPLIB_ERROR_WARNING, name, "exists, not overwritten");
        return false;
    }
    return true;
}

bool Extractor::writeFile(const ArchiveEntry& entry, const std::string& name, uint64_t limit,
                          int folder, const std::string& leaf)
{
    std::string temporary;
    // Data goes to a temporary file in the same folder so renameat can swap it in at the end. On
    // any failure the temporary is removed, and an existing file keeps its contents.
    Fd file(createTemporaryBeneath(folder, temporary));
    if (file.get() < 0)
        return fail(ZIPLIB_ERROR_FILE, name, "cannot create (" + errorText(errno) + ")");
    int writeError = 0;
    std::string detail;
    const DecodeResult result = decodeEntry(
        *source_, entry, limit, options_.password,
        [&](const unsigned char* data, size_t length) {
            // A failed write saves errno and returns false, which stops decoding. The saved error
            // then replaces the decoder's detail in the message.
            if (!writeAll(file.get(), data, length)) {
                writeError = errno;
                return false;
            }
            return reporter_.progress(int64_t(length));
        },
        detail);
    if (result != DecodeResult::Ok) {
        unlinkat(folder, temporary.c_str(), 0);
        if (result == DecodeResult::Stopped && reporter_.cancelled())
            return false;
        if (writeError != 0)
            detail = "write failed (" + errorText(writeError) + ")";
        return fail(errorCodeFor(result), name, detail);
    }
    // Set-user-id, set-group-id and sticky bits never come from an archive.
    const uint32_t mode = entry.unixMode() & 0777;
    // A stored mode of 0 falls back to 0644.
    fchmod(file.get(), mode != 0 ? mode : 0644);
    // UTIME_OMIT leaves the access time alone; only the modification time comes from the entry.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {entryTime(entry), 0}};
    futimens(file.get(), times);
    // The descriptor is released so its close can be checked here. The rename happens only after a
    // clean close.
    if (close(file.release()) != 0 || renameat(folder, temporary.c_str(), folder, leaf.c_str())) {
        const int error = errno;
        unlinkat(folder, temporary.c_str(), 0);
        return fail(ZIPLIB_ERROR_FILE, name, "cannot write (" + errorText(error) + ")");
    }
    reporter_.info("inflating: " + name);
    return true;
}

bool Extractor::writeLink(const ArchiveEntry& entry, const std::string& name, uint64_t limit,
                          int folder, const std::vector<std::string>& components)
{
    std::string target;
    std::string detail;
    const DecodeResult result = decodeEntry(
        *source_, entry, limit, options_.password,
        [&](const unsigned char* data, size_t length) {
            target.append(reinterpret_cast<const char*>(data), length);
            // Returning false once the target exceeds MaxLinkTarget stops decoding, which is why
            // Stopped below means too long.
            return target.size() <= MaxLinkTarget;
        },
        detail);
    if (result == DecodeResult::Stopped)
        return fail(ZIPLIB_ERROR_FORMAT, name, "link target too long");
    if (result != DecodeResult::Ok)
        return fail(errorCodeFor(result), name, detail);
    // Checked against the components the link is actually placed at. With folder names dropped,
    // the link sits at depth 0, so any leading ".." is refused.
    if (!symlinkTargetInside(components, target))
        return fail(ZIPLIB_ERROR_UNSAFE, name,
                    "refused: link target \"" + target + "\" leaves the destination");
    // The link is made under a temporary name and renamed over the leaf, replacing whatever file
    // is there. EEXIST on a temporary name moves on to the next of 100 candidates. Any other error
    // gives up and reports errno.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = ".tarnwick-link-" + std::to_string(attempt);
        if (symlinkat(target.c_str(), folder, temporary.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        if (renameat(folder, temporary.c_str(), folder, components.back().c_str()) == 0)
            return true;
        unlinkat(folder, temporary.c_str(), 0);
        break;
    }
    return fail(ZIPLIB_ERROR_FILE, name, "cannot create link (" + errorText(errno) + ")");
}
} // namespace

int runExtraction(const ExtractOptions& options, Reporter& reporter)
{
    // One Extractor per call. Returns how many selected entries were tested or extracted
    // successfully, and 0 when the archive or destination cannot be opened or its layout is
    // refused.
    return Extractor(options, reporter).run();
}

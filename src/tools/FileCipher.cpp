#include "FileCipher.h"

#include "BlowfishChain.h"
#include "FileAccess.h"
#include "ToolTexts.h"
#include "platform/Utility.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// A multiple of the block size, so only the last piece of a file can end in a partial block.
// Small enough to stay in the processor's cache between ciphering it and the kernel copying
// it into the page cache: with pieces of 1 MiB that copy took three times the system time.
constexpr size_t pieceSize = size_t(1) << 16;

QString lowerPrefix(CipherMode mode)
{
    return mode == CipherMode::Encrypt ? QStringLiteral("en") : QStringLiteral("de");
}

QString upperPrefix(CipherMode mode)
{
    return mode == CipherMode::Encrypt ? QStringLiteral("En") : QStringLiteral("De");
}

// The result's temporary file in the destination folder, removed unless committed. It is
// created with the permissions given (less the umask).
class PendingFile
{
public:
    PendingFile(const QByteArray& destination, mode_t permissions) : m_destination(destination)
    {
        const qsizetype slash = destination.lastIndexOf('/');
        const QByteArray folder = destination.left(slash + 1);
        // Keep the temporary name within the 255-byte limit of a file name.
        const QByteArray stem = "." + destination.mid(slash + 1).left(200) + ".tarnwick-";
        static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100 && !m_file.isOpen(); ++attempt) {
            QByteArray suffix(6, 'x');
            for (char& c : suffix)
                c = letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
            m_path = folder + stem + suffix;
            m_file.reset(
                ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions));
            if (!m_file.isOpen() && errno != EEXIST)
                break;
        }
        if (!m_file.isOpen())
            m_path.clear();
    }
    ~PendingFile()
    {
        if (!m_committed && !m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    bool write(const char* data, size_t size) { return writeFully(m_file.get(), data, size); }
    // The complete result, on the disk, takes the destination's name, replacing a file of
    // that name unless that file is protected (see mayReplace). Without the flush a crash
    // soon after could leave the name with an empty file, the old contents gone. A replaced
    // file's permissions stay, as writing it in place would keep them; a file system that
    // refuses to set them (some network and FUSE mounts) keeps its own notion instead.
    bool commit(const FlushFunction& flush)
    {
        struct stat replaced;
        if (lstat(m_destination.constData(), &replaced) == 0 && S_ISREG(replaced.st_mode))
            (void)fchmod(m_file.get(), replaced.st_mode & 0777);
        if (!flushToDisk(m_file.get(), flush) || !m_file.close() || !mayReplace(m_destination) ||
            ::rename(m_path.constData(), m_destination.constData()) != 0)
            return false;
        m_committed = true;
        return true;
    }

private:
    QByteArray m_destination;
    QByteArray m_path;
    FileDescriptor m_file;
    bool m_committed = false;
};

bool isSameFile(int fd, const QByteArray& path)
{
    struct stat open, named;
    return fstat(fd, &open) == 0 && stat(path.constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

enum class Outcome { Done, Failed, Cancelled };

Outcome cipherFile(CipherMode mode, BlowfishChain& chain, const QString& source,
                   const QString& destination, const ToolCallbacks& callbacks,
                   const FlushFunction& flush)
{
    const auto failed = [&](const QString& message) {
        callbacks.fail(message);
        return Outcome::Failed;
    };
    const QString unable = CipherTexts::unableTo(mode, source);
    if (!chain.isValid())
        return failed(unable);
    // Opened for writing although only read, so a file marked read-only is refused.
    FileDescriptor in(openRegularForWriting(QFile::encodeName(source), O_RDWR));
    const QByteArray target = QFile::encodeName(destination);
    if (!in.isOpen() || isSameFile(in.get(), target))
        return failed(unable);

    const QByteArray check = chain.checkBlock();
    if (mode == CipherMode::Decrypt) {
        QByteArray head(BlowfishChain::checkBlockSize, '\0');
        if (readFully(in.get(), head.data(), size_t(head.size())) != head.size() || head != check)
            return failed(CipherTexts::notDecryptable(source));
    }
    // A result is no easier to read than its source.
    struct stat sourceInfo;
    if (fstat(in.get(), &sourceInfo) != 0)
        return failed(unable);
    PendingFile out(target, sourceInfo.st_mode & 0666);
    if (!out.isOpen())
        return failed(unable);
    if (mode == CipherMode::Encrypt && !out.write(check.constData(), size_t(check.size())))
        return failed(unable);

    std::vector<char> buffer(pieceSize);
    for (;;) {
        if (callbacks.stopRequested())
            return Outcome::Cancelled;
        const ssize_t got = readFully(in.get(), buffer.data(), buffer.size());
        if (got < 0)
            return failed(unable);
        if (mode == CipherMode::Encrypt)
            chain.encrypt(buffer.data(), size_t(got));
        else
            chain.decrypt(buffer.data(), size_t(got));
        if (!out.write(buffer.data(), size_t(got)))
            return failed(unable);
        if (size_t(got) < buffer.size())
            break;
    }
    return out.commit(flush) ? Outcome::Done : failed(unable);
}
} // namespace

namespace CipherTexts {
QString windowCaption(CipherMode mode)
{
    return upperPrefix(mode) + QStringLiteral("crypt Files");
}

QString runButton(CipherMode mode)
{
    return QLatin1Char('&') + upperPrefix(mode) + QStringLiteral("crypt");
}

QString keyLabel(CipherMode mode)
{
    return upperPrefix(mode) + QStringLiteral("cryption key:");
}

QString filesGroup(CipherMode mode)
{
    return QStringLiteral(" Files to be ") + lowerPrefix(mode) + QStringLiteral("crypted ");
}

QString noKey(CipherMode mode)
{
    return QStringLiteral("You must enter ") + (mode == CipherMode::Encrypt
                                                    ? QStringLiteral("an encryption key")
                                                    : QStringLiteral("a decryption key"));
}

QString unableTo(CipherMode mode, const QString& source)
{
    return QStringLiteral("Unable to ") + lowerPrefix(mode) + QStringLiteral("crypt file ") +
           source;
}

QString notDecryptable(const QString& source)
{
    return unableTo(CipherMode::Decrypt, source) +
           QStringLiteral("\n\nEither it is not an encrypted file,\nor the decryption key is "
                          "incorrect");
}

QString summary(CipherMode mode, int count)
{
    return QString::number(count) + QStringLiteral(" files ") + lowerPrefix(mode) +
           QStringLiteral("crypted");
}
} // namespace CipherTexts

QString checkCipherRun(CipherMode mode, const QString& passPhrase, const QString& sourceFolder,
                       const QString& destinationFolder)
{
    if (passPhrase.isEmpty())
        return CipherTexts::noKey(mode);
    if (destinationFolder.isEmpty())
        return ToolTexts::selectDestination;
    const QString canonical = QFileInfo(destinationFolder).canonicalFilePath();
    if (AddBackslash(destinationFolder) == AddBackslash(sourceFolder) ||
        (!canonical.isEmpty() && canonical == QFileInfo(sourceFolder).canonicalFilePath()))
        return ToolTexts::sameFolder;
    return {};
}

CipherResult runFileCipher(CipherMode mode, const QString& passPhrase, const QStringList& sources,
                           const QString& destinationFolder, const ToolCallbacks& callbacks,
                           const FlushFunction& flush)
{
    CipherResult result;
    BlowfishChain chain(passPhrase.toUtf8());
    // Results of this run, which a later source of the same name must not replace.
    QSet<QString> written;
    for (const QString& source : sources) {
        if (callbacks.stopRequested()) {
            result.cancelled = true;
            break;
        }
        callbacks.report(source);
        const QString destination = AddBackslash(destinationFolder) + QFileInfo(source).fileName();
        Outcome outcome = Outcome::Failed;
        if (written.contains(destination))
            callbacks.fail(CipherTexts::unableTo(mode, source));
        else
            outcome = cipherFile(mode, chain, source, destination, callbacks, flush);
        if (outcome == Outcome::Cancelled) {
            result.cancelled = true;
            break;
        }
        if (outcome == Outcome::Done)
            written.insert(destination);
        ++(outcome == Outcome::Done ? result.succeeded : result.failed);
    }
    return result;
}

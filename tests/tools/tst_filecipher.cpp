/*
 * Tests runFileCipher in both directions, with the expected output rebuilt independently from
 * single Blowfish blocks through libgcrypt. As the reference shows, a sealed file is a 32-byte
 * check block, the key itself run through the chaining, followed by the data run through the same
 * chaining from the same start, so output size is input size plus 32. The other tests check that
 * failures, cancellation, flush errors and protected or clashing destinations leave the old
 * destination untouched and no temporary files behind. They also check how permissions carry over,
 * what checkCipherRun says about bad arguments, and the CipherTexts strings.
 */
#include "FileSizeLimit.h"
#include "TestDir.h"
#include "TestMain.h"
#include "tools/BlowfishChain.h"
#include "tools/FileCipher.h"
#include "tools/ToolTexts.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// An unreadable or absent file yields a "<missing>" marker, so it never equals real contents.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Single Blowfish blocks under one key schedule.
class EcbCipher
{
public:
    // Weak keys are allowed before setkey, so keys libgcrypt would reject still give a schedule,
    // as weakKeyPassPhrase needs.
    explicit EcbCipher(const QByteArray& key)
    {
        gcry_cipher_open(&m_handle, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, 0);
        gcry_cipher_ctl(m_handle, GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1);
        gcry_cipher_setkey(m_handle, key.constData(), size_t(key.size()));
    }
    ~EcbCipher() { gcry_cipher_close(m_handle); }
    // The block is taken by value and its first 8 bytes are encrypted in place; callers pass
    // exactly 8 bytes.
    QByteArray operator()(QByteArray block) const
    {
        gcry_cipher_encrypt(m_handle, block.data(), 8, nullptr, 0);
        return block;
    }

private:
    gcry_cipher_hd_t m_handle = nullptr;
};

// The chaining worked out block by block with single Blowfish blocks, independent of the
// engine's use of the library's chaining mode.
QByteArray referenceEncrypt(const QByteArray& passPhrase, const QByteArray& data)
{
    // 20 SHA-1 bytes plus 12 bytes of 0xFF give the 32-byte key.
    const QByteArray key = BlowfishChain::sha1(passPhrase) + QByteArray(12, '\xFF');
    const EcbCipher blowfishEncryptBlock(key);
    // The start value is the encryption of one block of 0xFF bytes under that key.
    const QByteArray iv = blowfishEncryptBlock(QByteArray(8, '\xFF'));
    auto chain = [&](const QByteArray& plain) {
        QByteArray out;
        // Each chain starts again from iv, so the check block and the data are chained separately.
        QByteArray c = iv;
        qsizetype i = 0;
        // Full 8-byte blocks are chained: each plain block is XORed with the previous cipher block
        // (iv at first), then encrypted.
        for (; i + 8 <= plain.size(); i += 8) {
            QByteArray block = plain.mid(i, 8);
            for (int j = 0; j < 8; ++j)
                block[j] = char(block[j] ^ c[j]);
            c = blowfishEncryptBlock(block);
            out += c;
        }
        // The trailing 0 to 7 bytes are XORed with the encryption of the last cipher block, or of
        // iv when there was no full block. For 13 bytes: one chained block, then 5 bytes XORed
        // with the encryption of that block. Empty input gives empty output.
        const QByteArray pad = blowfishEncryptBlock(c);
        for (qsizetype j = 0; i + j < plain.size(); ++j)
            out += char(plain[i + j] ^ pad[j]);
        return out;
    };
    // The 32-byte key is four full blocks with no tail, which makes the 32-byte check block; the
    // data follows it.
    return chain(key) + chain(data);
}

// Deterministic bytes, (i * 131 + i / 7) & 0xFF, so a test can rebuild the expected contents; for
// example i = 7 gives (917 + 1) & 255 = 150.
QByteArray pattern(qsizetype size)
{
    QByteArray data(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 7) & 0xFF);
    return data;
}

struct Run
{
    CipherResult result;
    QStringList errors;
};

// Runs the engine once and collects its error messages in order; the cancel and flush hooks are
// passed through, and both default to empty.
Run cipher(CipherMode mode, const QString& passPhrase, const QStringList& sources,
           const QString& destination, std::function<bool()> cancelled = {},
           const FlushFunction& flush = {})
{
    Run run;
    ToolCallbacks callbacks;
    callbacks.error = [&run](const QString& message) {
        run.errors << message;
    };
    callbacks.cancelled = std::move(cancelled);
    run.result = runFileCipher(mode, passPhrase, sources, destination, callbacks, flush);
    return run;
}
} // namespace

class TestFileCipher : public QObject
{
    Q_OBJECT
private slots:
    void blowfishVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // Each row holds key, plain block and expected cipher block in hex; the key's hex doubles
        // as the row name.
        const char* rows[][3] = {
            {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
            {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
            {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
            {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
            {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
            {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
            {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
            {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
            {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
            {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
            // Keys of other lengths, as the 32-byte key of encrypted files needs.
            {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
            {"F0E1D2C3", "FEDCBA9876543210", "BE1E639408640F05"},
            {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210",
             "05044B62FA52D080"},
        };
        for (const auto& row : rows)
            QTest::newRow(row[0]) << QByteArray::fromHex(row[0]) << QByteArray::fromHex(row[1])
                                  << QByteArray::fromHex(row[2]);
    }
    void blowfishVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        // Compared as hex so a mismatch prints readable bytes.
        QCOMPARE(blowfishEncryptBlock(key, plain).toHex(), cipher.toHex());
    }

    void sha1()
    {
        QCOMPARE(BlowfishChain::sha1("abc").toHex(),
                 QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
        QCOMPARE(BlowfishChain::sha1("").toHex(),
                 QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    }

    // Sizes around the block and piece boundaries; 8192 and 8193 chain across pieces.
    void layoutAndRoundTrip_data()
    {
        QTest::addColumn<int>("size");
        // 0 gives only the check block; 1 and 7 give only a tail; 8 gives one block and no tail;
        // 13 gives one block and a tail; the larger sizes span many blocks.
        for (int size : {0, 1, 7, 8, 13, 8192, 8193, (1 << 20) + 5, 3 * (1 << 20)})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void layoutAndRoundTrip()
    {
        QFETCH(int, size);
        TestDir dir;
        const QByteArray data = pattern(size);
        const QString source = dir.createFile("plain/file.bin", data);
        dir.createDir("sealed");
        dir.createDir("opened");

        Run run = cipher(CipherMode::Encrypt, "Pass phrase", {source}, dir.path("sealed"));
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(run.result.succeeded, 1);
        const QByteArray sealed = readAll(dir.path("sealed/file.bin"));
        // 32 bytes more than the data: the check block.
        QCOMPARE(sealed.size(), size + 32);
        QCOMPARE(sealed, referenceEncrypt("Pass phrase", data));
        // Encryption leaves the source as it was.
        QCOMPARE(readAll(source), data);

        run = cipher(CipherMode::Decrypt, "Pass phrase", {dir.path("sealed/file.bin")},
                     dir.path("opened"));
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(run.result.succeeded, 1);
        QCOMPARE(readAll(dir.path("opened/file.bin")), data);
        // Only the result remains in the destination, with no temporary or hidden files left.
        QCOMPARE(QDir(dir.path("opened"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"file.bin"});
    }

    // A pass phrase whose key the library calls weak must work like any other.
    void weakKeyPassPhrase()
    {
        const QByteArray phrase =
            QByteArray::fromHex("f100ff0a000000000000000000000000000000000000");
        const QByteArray key = BlowfishChain::sha1(phrase) + QByteArray(12, '\xFF');
        // The key schedule for this phrase must still encrypt a block.
        QVERIFY(blowfishEncryptBlock(key, QByteArray(8, '\xFF')).size() == 8);
        TestDir dir;
        const QByteArray data = pattern(100);
        const QString source = dir.createFile("a/f", data);
        dir.createDir("b");
        dir.createDir("c");
        // The reference gets text re-encoded as UTF-8, not phrase itself, so both sides hash the
        // bytes of the string the engine receives.
        const QString text = QString::fromUtf8(phrase);
        QCOMPARE(cipher(CipherMode::Encrypt, text, {source}, dir.path("b")).errors, QStringList());
        QCOMPARE(readAll(dir.path("b/f")), referenceEncrypt(text.toUtf8(), data));
        QCOMPARE(cipher(CipherMode::Decrypt, text, {dir.path("b/f")}, dir.path("c")).errors,
                 QStringList());
        QCOMPARE(readAll(dir.path("c/f")), data);
    }

    void thirteenBytesByHand()
    {
        TestDir dir;
        const QByteArray data("Hello, world!");
        const QString source = dir.createFile("a/note.txt", data);
        dir.createDir("b");
        QCOMPARE(cipher(CipherMode::Encrypt, "k", {source}, dir.path("b")).result.succeeded, 1);
        const QByteArray sealed = readAll(dir.path("b/note.txt"));
        // 45 = 32 check bytes + 13 data bytes.
        QCOMPARE(sealed.size(), 45);

        const QByteArray key = BlowfishChain::sha1("k") + QByteArray(12, '\xFF');
        const QByteArray iv = blowfishEncryptBlock(key, QByteArray(8, '\xFF'));
        QByteArray first = data.left(8);
        for (int i = 0; i < 8; ++i)
            first[i] = char(first[i] ^ iv[i]);
        const QByteArray c1 = blowfishEncryptBlock(key, first);
        // The first data block sits right after the check block and is chained from iv, not from
        // the check block's last block.
        QCOMPARE(sealed.mid(32, 8).toHex(), c1.toHex());
        const QByteArray pad = blowfishEncryptBlock(key, c1);
        // The 5 tail bytes at offsets 40 to 44, XORed with the encryption of c1, give back
        // "world!" minus its first byte, offsets 8 to 12 of the data.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(char(sealed[40 + i] ^ pad[i]), data[8 + i]);
    }

    void samePassPhraseSameOutput()
    {
        TestDir dir;
        const QString source = dir.createFile("a/f", pattern(1000));
        dir.createDir("b");
        dir.createDir("c");
        cipher(CipherMode::Encrypt, "secret", {source}, dir.path("b"));
        cipher(CipherMode::Encrypt, "secret", {source}, dir.path("c"));
        // Nothing random enters the output: the same phrase gives identical files.
        QCOMPARE(readAll(dir.path("b/f")), readAll(dir.path("c/f")));
        // This run replaces the earlier result in c; a phrase differing in one non-ASCII character
        // must change the output.
        cipher(CipherMode::Encrypt, QString::fromUtf8("s\u00e9cret"), {source}, dir.path("c"));
        QVERIFY(readAll(dir.path("b/f")) != readAll(dir.path("c/f")));
    }

    // A wrong key or a file too short for a check block fails before anything is written,
    // and an existing destination stays as it was.
    void failedCheckKeepsDestination_data()
    {
        QTest::addColumn<QByteArray>("sealedData");
        QTest::addColumn<QString>("passPhrase");
        // An empty sealedData means a real file sealed with "secret" and opened with "SECRET", so
        // letter case matters.
        QTest::newRow("letter case") << QByteArray() << "SECRET";
        // 31 bytes is one byte short of the 32-byte check block.
        QTest::newRow("shorter than a check block") << QByteArray(31, 'a') << "secret";
        QTest::newRow("not encrypted") << pattern(100) << "secret";
    }
    void failedCheckKeepsDestination()
    {
        QFETCH(QByteArray, sealedData);
        QFETCH(QString, passPhrase);
        TestDir dir;
        const QString source = dir.createFile("a/f", pattern(100));
        dir.createDir("b");
        QString sealed = dir.path("b/f");
        if (sealedData.isEmpty())
            cipher(CipherMode::Encrypt, "secret", {source}, dir.path("b"));
        else
            sealed = dir.createFile("b/f", sealedData);
        // A destination file with known contents that every failed decryption must leave as it is.
        const QString kept = dir.createFile("c/f", "keep me");

        const Run run = cipher(CipherMode::Decrypt, passPhrase, {sealed}, dir.path("c"));
        QCOMPARE(run.result.succeeded, 0);
        QCOMPARE(run.result.failed, 1);
        QCOMPARE(run.errors, QStringList{"Unable to decrypt file " + sealed +
                                         "\n\nEither it is not an encrypted file,\n"
                                         "or the decryption key is incorrect"});
        QCOMPARE(readAll(kept), QByteArray("keep me"));
        // Only the kept file remains; the failure left no partial or temporary file.
        QCOMPARE(
            QDir(dir.path("c")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"f"});
    }

    void unusableFilesAreReported()
    {
        TestDir dir;
        const QString readOnly = dir.createFile("a/readonly", "data");
        // Owner read only; the test expects this source to be reported just like the missing one.
        QFile::setPermissions(readOnly, QFile::ReadOwner);
        const QString missing = dir.path("a/missing");
        const QString good = dir.createFile("a/good", "data");
        dir.createDir("b");
        const Run run = cipher(CipherMode::Encrypt, "k", {readOnly, missing, good}, dir.path("b"));
        // Errors follow input order, and the good file is still encrypted after both failures.
        QCOMPARE(run.errors, QStringList({"Unable to encrypt file " + readOnly,
                                          "Unable to encrypt file " + missing}));
        QCOMPARE(run.result.succeeded, 1);
        QCOMPARE(run.result.failed, 2);
        QCOMPARE(
            QDir(dir.path("b")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"good"});
    }

    // A pipe or a folder given as a source is refused at once (a pipe would wait for a
    // writer forever) and nothing is written.
    void sourcesThatAreNotFilesAreRefused_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("pipe") << true;
        QTest::newRow("folder") << false;
    }
    void sourcesThatAreNotFilesAreRefused()
    {
        QFETCH(bool, pipe);
        TestDir dir;
        const QString source = dir.path("a/f");
        // For a pipe, only folder a is made and a/f becomes a FIFO; otherwise a/f itself is made a
        // folder.
        dir.createDir(pipe ? "a" : "a/f");
        if (pipe)
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0644), 0);
        dir.createDir("b");
        for (const CipherMode mode : {CipherMode::Encrypt, CipherMode::Decrypt}) {
            const Run run = cipher(mode, "k", {source}, dir.path("b"));
            QCOMPARE(run.result.failed, 1);
            // The message comes from CipherTexts::unableTo, so it matches the mode.
            QCOMPARE(run.errors, QStringList{CipherTexts::unableTo(mode, source)});
        }
        // QDir::System is included so that a stray FIFO or other special file in the destination
        // would also be listed.
        QCOMPARE(
            QDir(dir.path("b"))
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    // The source itself as destination (another name for its folder) must never be replaced.
    void sourceIsNeverReplaced()
    {
        TestDir dir;
        const QString source = dir.createFile("a/f", "original");
        // alias points at a, so alias/f names the source itself.
        dir.createSymlink(dir.path("a"), "alias");
        const Run run = cipher(CipherMode::Encrypt, "k", {source}, dir.path("alias"));
        QCOMPARE(run.errors, QStringList{"Unable to encrypt file " + source});
        QCOMPARE(readAll(source), QByteArray("original"));
    }

    void cancelLeavesDestination()
    {
        TestDir dir;
        const QString source = dir.createFile("a/big", pattern(3 << 20));
        const QString kept = dir.createFile("b/big", "old");
        int asked = 0;
        // The hook answers false twice and true on its third call; the 3 MiB source keeps the run
        // going long enough to be asked that often.
        const Run run =
            cipher(CipherMode::Encrypt, "k", {source}, dir.path("b"), [&] { return ++asked > 2; });
        QVERIFY(run.result.cancelled);
        QCOMPARE(run.result.succeeded, 0);
        // A cancelled run reports no error.
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(readAll(kept), QByteArray("old"));
        // Only the old file remains, with no partial result beside it.
        QCOMPARE(
            QDir(dir.path("b")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"big"});
    }

    // A result reaches the disk whole before it takes the destination's name; when the
    // flush fails the old destination stays and the file is reported.
    void resultIsFlushedBeforeItTakesTheName_data()
    {
        QTest::addColumn<bool>("flushWorks");
        QTest::newRow("flushed") << true;
        QTest::newRow("flush fails") << false;
    }
    void resultIsFlushedBeforeItTakesTheName()
    {
        QFETCH(bool, flushWorks);
        TestDir dir;
        const QString source = dir.createFile("a/f", pattern(100));
        const QString kept = dir.createFile("b/f", "old");
        QStringList seen;
        // At flush time the hook records the size of the file being flushed and what the
        // destination holds.
        const FlushFunction flush = [&](int fd) {
            struct stat info;
            fstat(fd, &info);
            seen << QStringLiteral("%1 bytes, destination %2")
                        .arg(info.st_size)
                        .arg(QString::fromLatin1(readAll(kept)));
            if (flushWorks)
                return ::fdatasync(fd);
            // Simulates a failing flush with EIO.
            errno = EIO;
            return -1;
        };
        const Run run = cipher(CipherMode::Encrypt, "k", {source}, dir.path("b"), {}, flush);
        // 132 = 32 + 100: the whole result is flushed while the destination still reads "old", so
        // the result is a separate file until after the flush.
        QCOMPARE(seen, QStringList{"132 bytes, destination old"});
        QCOMPARE(run.result.succeeded, flushWorks ? 1 : 0);
        QCOMPARE(run.errors,
                 flushWorks ? QStringList() : QStringList{"Unable to encrypt file " + source});
        // When the flush works, the destination holds the new result; when it fails, it keeps
        // "old".
        QCOMPARE(readAll(kept), flushWorks ? referenceEncrypt("k", pattern(100)) : "old");
        QCOMPARE(
            QDir(dir.path("b")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"f"});
    }

    // A result is no easier to read than its source, and a replaced destination keeps its
    // permissions, as writing it in place would: a private file must not come out
    // readable by everyone.
    void resultKeepsPrivateFilesPrivate_data()
    {
        QTest::addColumn<int>("sourceMode");
        QTest::addColumn<int>("destinationMode"); // 0: no destination yet
        QTest::addColumn<int>("resultMode");
        // A 0600 source with no destination gives 0600, even though the umask of 022 would allow
        // 0644.
        QTest::newRow("private source") << 0600 << 0 << 0600;
        // An existing 0600 destination stays 0600 even though the source is 0644.
        QTest::newRow("private destination") << 0644 << 0600 << 0600;
        // An existing destination keeps its wider 0664 mode, so an existing destination's mode
        // wins over the source's.
        QTest::newRow("shared destination") << 0600 << 0664 << 0664;
    }
    void resultKeepsPrivateFilesPrivate()
    {
        QFETCH(int, sourceMode);
        QFETCH(int, destinationMode);
        QFETCH(int, resultMode);
        TestDir dir;
        const QString source = dir.createFile("a/f", pattern(20));
        QCOMPARE(::chmod(QFile::encodeName(source).constData(), mode_t(sourceMode)), 0);
        const QString result = dir.path("b/f");
        dir.createDir("b");
        if (destinationMode != 0) {
            dir.createFile("b/f", "old");
            QCOMPARE(::chmod(QFile::encodeName(result).constData(), mode_t(destinationMode)), 0);
        }
        // A fixed umask makes the expected modes independent of the caller's, and the old mask is
        // restored right after.
        const mode_t mask = ::umask(022);
        const Run run = cipher(CipherMode::Encrypt, "k", {source}, dir.path("b"));
        ::umask(mask);
        QCOMPARE(run.errors, QStringList());
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(result).constData(), &info), 0);
        // 07777 also keeps the setuid, setgid and sticky bits, so any of them showing up would
        // fail the check.
        QCOMPARE(int(info.st_mode & 07777), resultMode);
    }

    // A write that fails halfway, as on a full disk, leaves the old destination and no
    // partial file behind, and the file is reported.
    void failedWriteKeepsDestination()
    {
        TestDir dir;
        const QString source = dir.createFile("a/f", pattern(1 << 20));
        const QString kept = dir.createFile("b/f", "old");
        Run run;
        {
            // 256 KiB limit against a 1 MiB source, so the write fails partway.
            const FileSizeLimit limit(256 << 10);
            QVERIFY(limit.isActive());
            run = cipher(CipherMode::Encrypt, "k", {source}, dir.path("b"));
        }
        QCOMPARE(run.errors, QStringList{"Unable to encrypt file " + source});
        QCOMPARE(run.result.failed, 1);
        QCOMPARE(readAll(kept), QByteArray("old"));
        QCOMPARE(
            QDir(dir.path("b")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"f"});
    }

    // A destination the user marked read-only, or one that is not a plain file, is left as
    // it is and the file is reported; the run goes on.
    void protectedDestinationIsKept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only file") << "read-only";
        QTest::newRow("folder") << "folder";
        QTest::newRow("pipe") << "pipe";
    }
    void protectedDestinationIsKept()
    {
        QFETCH(QString, kind);
        TestDir dir;
        const QString source = dir.createFile("a/f", pattern(100));
        const QString other = dir.createFile("a/g", pattern(10));
        const QString kept = dir.path("b/f");
        if (kind == "read-only") {
            dir.createFile("b/f", "keep me");
            // Read permission only, for owner and group, so the file cannot be written in place.
            QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::ReadGroup));
        } else if (kind == "folder") {
            dir.createDir("b/f");
        } else {
            dir.createDir("b");
            QCOMPARE(::mkfifo(QFile::encodeName(kept).constData(), 0644), 0);
        }
        const QFileInfo before(kept);
        const Run run = cipher(CipherMode::Encrypt, "k", {source, other}, dir.path("b"));
        QCOMPARE(run.errors, QStringList{"Unable to encrypt file " + source});
        // The second source, g, is still encrypted after the first one fails.
        QCOMPARE(run.result.succeeded, 1);
        QCOMPARE(run.result.failed, 1);
        const QFileInfo after(kept);
        QCOMPARE(after.isFile(), before.isFile());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.permissions(), before.permissions());
        if (kind == "read-only")
            QCOMPARE(readAll(kept), QByteArray("keep me"));
        // f is the untouched destination and g the other result; QDir::System makes the FIFO
        // visible too.
        QCOMPARE(
            QDir(dir.path("b"))
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"f", "g"}));
    }

    // Two sources of one name from different folders would both go to one destination: the
    // second must not replace the first result, which was reported as done.
    void oneRunNeverReplacesItsOwnResult()
    {
        TestDir dir;
        const QString first = dir.createFile("a/f", pattern(50));
        const QString second = dir.createFile("b/f", pattern(70));
        dir.createDir("c");
        // Both sources are named f, so both results would go to c/f.
        const Run run = cipher(CipherMode::Encrypt, "k", {first, second}, dir.path("c"));
        QCOMPARE(run.result.succeeded, 1);
        QCOMPARE(run.result.failed, 1);
        QCOMPARE(run.errors, QStringList{"Unable to encrypt file " + second});
        // c/f holds the first source's 50-byte result, not the second source's.
        QCOMPARE(readAll(dir.path("c/f")), referenceEncrypt("k", pattern(50)));
    }

    void runChecks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("passPhrase");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("message");
        // The mode column holds int and is cast back to CipherMode in runChecks.
        const int e = int(CipherMode::Encrypt);
        const int d = int(CipherMode::Decrypt);
        QTest::newRow("no encryption key") << e << ""
                                           << "a"
                                           << "b"
                                           << "You must enter an encryption key";
        QTest::newRow("no decryption key") << d << ""
                                           << "a"
                                           << "b"
                                           << "You must enter a decryption key";
        QTest::newRow("no destination") << e << "k"
                                        << "a"
                                        << ""
                                        << "You must select a folder as the destination";
        // A trailing slash still names the same folder.
        QTest::newRow("same folder") << e << "k"
                                     << "a"
                                     << "a/"
                                     << "Destination folder cannot be the same as source folder";
        // alias is a link to a, set up in runChecks.
        QTest::newRow("same folder by a link")
            << d << "k"
            << "a"
            << "alias"
            << "Destination folder cannot be the same as source folder";
        // A subfolder of the source is allowed, so the message is empty.
        QTest::newRow("subfolder") << e << "k"
                                   << "a"
                                   << "a/sub"
                                   << "";
    }
    void runChecks()
    {
        QFETCH(int, mode);
        QFETCH(QString, passPhrase);
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QString, message);
        TestDir dir;
        dir.createDir("a/sub");
        dir.createSymlink(dir.path("a"), "alias");
        // Kept empty, since dir.path("") would return the test folder itself instead of an empty
        // destination.
        const QString destinationPath = destination.isEmpty() ? QString() : dir.path(destination);
        // The checks work on whole folders and need no files: a/sub and the alias link are all
        // that exist.
        QCOMPARE(checkCipherRun(CipherMode(mode), passPhrase, dir.path(source), destinationPath),
                 message);
    }

    void texts()
    {
        QCOMPARE(CipherTexts::windowCaption(CipherMode::Encrypt), QString("Encrypt Files"));
        QCOMPARE(CipherTexts::windowCaption(CipherMode::Decrypt), QString("Decrypt Files"));
        QCOMPARE(CipherTexts::runButton(CipherMode::Decrypt), QString("&Decrypt"));
        QCOMPARE(CipherTexts::keyLabel(CipherMode::Encrypt), QString("Encryption key:"));
        QCOMPARE(CipherTexts::filesGroup(CipherMode::Decrypt), QString(" Files to be decrypted "));
        QCOMPARE(CipherTexts::summary(CipherMode::Encrypt, 3), QString("3 files encrypted"));
        // The plural "files" is used for every count, including 1 and 0.
        QCOMPARE(CipherTexts::summary(CipherMode::Decrypt, 1), QString("1 files decrypted"));
        QCOMPARE(CipherTexts::summary(CipherMode::Encrypt, 0), QString("0 files encrypted"));
    }
};

// Uses QCoreApplication after isolating HOME and the XDG folders, since these tests need no
// widgets.
TARNWICK_TEST_MAIN_CORE(TestFileCipher)
#include "tst_filecipher.moc"

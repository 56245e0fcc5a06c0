// Speed of the file tools against the system's own programs, measured in the same run:
// folder sizes against du -sb, encrypt and decrypt against openssl enc -bf-cbc, destroy
// against shred -n 10 -u.
#include "tools/DestroyFiles.h"
#include "tools/FileCipher.h"
#include "tools/FolderSizeScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {
// Wall time in seconds from QElapsedTimer's nanoseconds, so anything the work does is counted,
// including starting a child program.
double seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Sorts a copy and takes the upper middle element, without averaging: seven values give index 3,
// three give index 1, and four would give index 2.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Standard output goes to the null device while standard error stays readable for the message.
// There is no timeout, and a crash or any non-zero exit ends the whole benchmark with status 1.
void runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "bench/tools: %s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        std::exit(1);
    }
}

// Each pass refills a buffer of 2^18 words (1 MiB) with fresh random words, so no part of the file
// repeats; 100 MiB takes 100 writes, and the last chunk is cut to what remains.
void writeRandomFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::exit(1);
    std::vector<quint32> block(1 << 18);
    for (qint64 done = 0; done < size;) {
        QRandomGenerator::global()->fillRange(block.data(), block.size());
        const qint64 chunk = std::min<qint64>(size - done, qint64(block.size() * 4));
        file.write(reinterpret_cast<const char*>(block.data()), chunk);
        done += chunk;
    }
}

// Runs ours and theirs alternately and compares the medians.
void compare(const char* what, int rounds, const std::function<void()>& prepare,
             const std::function<void()>& ours, const std::function<void()>& theirs,
             const char* baseline, double goal)
{
    // Each side gets its own prepare call, so a run that consumes its input (destroy removes the
    // file) always starts from a fresh copy; within a round the system program runs first.
    std::vector<double> oursTimes, theirTimes;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        theirTimes.push_back(seconds(theirs));
        prepare();
        oursTimes.push_back(seconds(ours));
    }
    // A ratio of the two medians, not a median of per-round ratios.
    const double ratio = median(oursTimes) / median(theirTimes);
    std::printf("%-34s tarnwick %7.3f s  %-32s %7.3f s  ratio %.2f (goal <= %.2f) %s\n", what,
                median(oursTimes), baseline, median(theirTimes), ratio, goal,
                ratio <= goal ? "ok" : "MISSED");
    std::fflush(stdout);
}

void folderSizes(const QString& root)
{
    const QString tree = root + "/tree";
    // 10 top folders of 100 folders of 100 files give the 100,000 files. ftruncate only sets each
    // length, from 0 bytes (top 0, sub 0, file 0) to 999*37 + 99*1013 = 137,250 bytes (top 9, sub
    // 99, file 99).
    for (int top = 0; top < 10; ++top)
        for (int sub = 0; sub < 100; ++sub) {
            const QString folder = QStringLiteral("%1/top%2/folder%3").arg(tree).arg(top).arg(sub);
            QDir().mkpath(folder);
            for (int file = 0; file < 100; ++file) {
                const QByteArray path =
                    QFile::encodeName(folder + QStringLiteral("/file%1.dat").arg(file));
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0 || ::ftruncate(fd, (top * 100 + sub) * 37 + file * 1013) != 0)
                    std::exit(1);
                ::close(fd);
            }
        }
    // Written by our lambda in each round and checked after the comparison, so the check sees the
    // count from the last round.
    qint64 files = 0;
    compare(
        "folder sizes (100,000 files)", 7, [] {},
        [&] { files = scanFolderSizes(tree).totalFiles(); },
        [&] {
            // du -sb adds up apparent sizes in bytes, the figure our scan is compared with.
            runProgram("du", {"-sb", tree});
        },
        "du -sb", 1.1);
    if (files != 100000)
        std::fprintf(stderr, "bench/tools: the scan counted %lld files\n", files);
    QDir(tree).removeRecursively();
}

void cipher(const QString& root)
{
    const QString plain = root + "/plain";
    const QString sealed = root + "/sealed";
    const QString opened = root + "/opened";
    for (const QString& folder : {plain, sealed, opened})
        QDir().mkpath(folder);
    const QString source = plain + "/data.bin";
    writeRandomFile(source, qint64(200) << 20);
    // The key and IV are passed as hex with -K and -iv, so openssl skips deriving a key from a
    // phrase. Blowfish comes from openssl's legacy provider, and default is named as well because
    // naming any provider replaces the default set.
    const QStringList openssl{
        "enc",       "-bf-cbc",         "-provider", "legacy",
        "-provider", "default",         "-K",        "00112233445566778899aabbccddeeff",
        "-iv",       "0011223344556677"};
    const QString opensslSealed = root + "/openssl.enc";
    compare(
        "encrypt 200 MiB", 5, [] {},
        [&] { runFileCipher(CipherMode::Encrypt, "pass phrase", {source}, sealed); },
        [&] {
            runProgram("openssl", openssl + QStringList{"-in", source, "-out", opensslSealed});
        },
        "openssl enc -bf-cbc", 1.25);
    compare(
        "decrypt 200 MiB", 5, [] {},
        [&] { runFileCipher(CipherMode::Decrypt, "pass phrase", {sealed + "/data.bin"}, opened); },
        [&] {
            runProgram("openssl", openssl + QStringList{"-d", "-in", opensslSealed, "-out",
                                                        root + "/openssl.dec"});
        },
        "openssl enc -d -bf-cbc", 1.25);
    // The check runs after the timing, and a mismatch only prints a warning; the exit status stays
    // 0.
    QFile file(opened + "/data.bin");
    QFile original(source);
    if (!file.open(QIODevice::ReadOnly) || !original.open(QIODevice::ReadOnly) ||
        file.readAll() != original.readAll())
        std::fprintf(stderr, "bench/tools: the decrypted file differs from the original\n");
}

void destroy(const QString& root)
{
    const QString victim = root + "/victim.bin";
    compare(
        "destroy 100 MiB", 3,
        [&] {
            // sync after writing, so neither side pays for flushing the previous round's dirty
            // pages.
            writeRandomFile(victim, qint64(100) << 20);
            ::sync();
        },
        [&] { runDestroy({victim}); },
        [&] {
            // Ten overwrite passes, then the file is removed, which is why prepare must write it
            // again.
            runProgram("shred", {"-n", "10", "-u", victim});
        },
        "shred -n 10 -u", 1.2);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The XXXXXX part is made unique, and the folder and all it holds are removed when root goes
    // out of scope.
    QTemporaryDir root(QDir::tempPath() + "/tarnwick-bench-tools-XXXXXX");
    if (!root.isValid())
        return 1;
    folderSizes(root.path());
    cipher(root.path());
    destroy(root.path());
    return 0;
}

#pragma once

// Helpers of the zip tests: a component set up to find the libraries of the build, archives
// built byte by byte (hostile ones included), and running the peer tools.

#include "zip/ZipComponent.h"
#include "zip/ZipLibApi.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <zlib.h>

namespace ziptest {

inline void prepare(TZipComponent& zip)
{
    zip.setDLLDirectory(QStringLiteral(TARNWICK_ZIPLIB_DIR));
    zip.Unattended = true;
}

struct Entry
{
    QByteArray name;
    QByteArray data;
    quint32 externalAttributes = 0100644u << 16;
    quint16 madeBy = (3 << 8) | 30;
    quint16 flags = 0;
    qint64 declaredSize = -1; // uncompressed size to declare, -1 for the real one
    qint64 localOffset = -1;  // central record's offset, -1 for the real one
    bool deflate = false;
};

inline void put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
inline void put32(QByteArray& out, quint32 v)
{
    put16(out, quint16(v));
    put16(out, quint16(v >> 16));
}

inline QByteArray rawDeflate(const QByteArray& data)
{
    z_stream z = {};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - int(z.avail_out));
    deflateEnd(&z);
    return out;
}

// An archive with the given entries, written the simple way (no descriptors, no Zip64).
inline QByteArray makeZip(const QList<Entry>& entries, const QByteArray& comment = {})
{
    QByteArray out, central;
    for (const Entry& entry : entries) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()),
                                          uInt(entry.data.size())));
        const QByteArray stored = entry.deflate ? rawDeflate(entry.data) : entry.data;
        const quint32 size =
            entry.declaredSize >= 0 ? quint32(entry.declaredSize) : quint32(entry.data.size());
        const quint32 offset = quint32(out.size());
        auto common = [&](QByteArray& header) {
            put16(header, 20);
            put16(header, entry.flags);
            put16(header, entry.deflate ? 8 : 0);
            put32(header, (45u << 25) | (1u << 21) | (1u << 16)); // 2025-01-01
            put32(header, crc);
            put32(header, quint32(stored.size()));
            put32(header, size);
            put16(header, quint16(entry.name.size()));
            put16(header, 0);
        };
        put32(out, 0x04034B50);
        common(out);
        out += entry.name + stored;
        put32(central, 0x02014B50);
        put16(central, entry.madeBy);
        common(central);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, entry.externalAttributes);
        put32(central, entry.localOffset >= 0 ? quint32(entry.localOffset) : offset);
        central += entry.name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, quint16(comment.size()));
    return out + comment;
}

// Runs a program; returns its exit status (-1 when it could not run) and its output.
inline int runTool(const QString& program, const QStringList& arguments, const QString& folder = {},
                   QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(600000))
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Sets a file's modification time (TestDir's own setting is undone when it closes the file).
inline void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(time, QFileDevice::FileModificationTime);
}

inline bool haveTool(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

} // namespace ziptest

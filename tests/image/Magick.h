#pragma once

// Runs ImageMagick's convert and identify for the picture tests: fixtures are made at
// test time and ImageMagick's own decoding is the reference for pixels.

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace Magick {

inline bool available()
{
    return !QStandardPaths::findExecutable("convert").isEmpty() &&
           !QStandardPaths::findExecutable("identify").isEmpty();
}

// Runs a program; returns its standard output, or a null array when it failed.
inline QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning() << program << arguments << process.readAllStandardError();
        return {};
    }
    const QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

inline bool convert(const QStringList& arguments)
{
    return !run("convert", arguments).isNull();
}

// identify -format for one file (the first frame unless the path names one).
inline QString identify(const QString& format, const QString& path)
{
    return QString::fromUtf8(run("identify", {"-format", format, path})).trimmed();
}

// ImageMagick's decoding of a picture as 8-bit RGBA, or a null picture.
inline QImage pixels(const QString& path)
{
    const QStringList size = identify("%w %h", path).split(' ');
    if (size.size() != 2)
        return {};
    const int w = size[0].toInt(), h = size[1].toInt();
    const QByteArray raw = run("convert", {path, "-depth", "8", "rgba:-"});
    if (raw.size() != qsizetype(w) * h * 4)
        return {};
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* p = reinterpret_cast<const uchar*>(raw.constData()) + qsizetype(y) * w * 4;
        for (int x = 0; x < w; ++x, p += 4)
            line[x] = qRgba(p[0], p[1], p[2], p[3]);
    }
    return image;
}

// Describes the first pixel where two pictures differ; empty when they agree. Colour is
// not compared where both are fully transparent.
inline QString difference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return QString("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = e.pixel(x, y);
            if (p != q && (qAlpha(p) || qAlpha(q)))
                return QString("pixel %1,%2 is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(p, 8, 16, QChar('0'))
                    .arg(q, 8, 16, QChar('0'));
        }
    return {};
}

} // namespace Magick

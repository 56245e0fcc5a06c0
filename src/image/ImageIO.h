#pragma once

#include "ImageLimits.h"
#include "SaveOptions.h"

#include <QImage>
#include <QString>

// Loading and saving pictures by format. The format of a file is chosen by its extension,
// never by sniffing, so that a damaged file is reported as what it claims to be.
enum class ImageFormat { Unknown, Bmp, Emf, Gif, Ico, Jpeg, Pcx, Png, Tiff, Wmf };

// The format named by the extension of a path (case ignored); Unknown for others.
ImageFormat formatForPath(const QString& path);

// Decodes a picture held in memory.
bool decodeImage(QByteArrayView data, ImageFormat format, QImage& image, QString& error,
                 const ImageLimits& limits = {});

// Loads a file by its extension. False with a message when it cannot be read or decoded.
bool loadImage(const QString& path, QImage& image, QString& error);

// Encodes a picture; JPEG, BMP, GIF, PCX, PNG and TIFF can be written. Empty with a
// message on failure.
QByteArray encodeImage(const QImage& image, ImageFormat format, const SaveOptions& options,
                       QString& error);

// Saves a picture in the given format. The file is replaced only once the whole picture
// has been written, so a failure never leaves a damaged or truncated file behind. An
// existing file marked read-only, or one that is not a plain file, is not replaced.
bool saveImage(const QImage& image, const QString& path, ImageFormat format,
               const SaveOptions& options, QString& error);

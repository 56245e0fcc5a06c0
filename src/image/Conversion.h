#pragma once

#include "SaveOptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The batch conversion of pictures to another format, as the Convert Graphics dialog and
// `tarnwick-cli convert` run it.
enum class ConvertFormat { Bmp, Gif, Jpeg, Pcx, Png, Tiff };
enum class ColorChoice { Colors4, Colors8, Colors16, Colors256, Colors16M };

struct ConvertSettings
{
    ConvertFormat format = ConvertFormat::Bmp;
    ColorChoice colors = ColorChoice::Colors16M;
    int jpegQuality = 100;
};

// The extension written for a format: "BMP", "GIF", "JPG", "PCX", "PNG" or "TIF".
QString convertExtension(ConvertFormat format);

// The name a converted file gets: the name up to and including its last dot, then the
// format's extension ("photo.jpeg" gives "photo.PNG"). A name without a dot gets one.
QString convertedFileName(const QString& fileName, ConvertFormat format);

// The colour choices a format offers and the one checked when the format is picked.
QList<ColorChoice> allowedColors(ConvertFormat format);
ColorChoice defaultColors(ConvertFormat format);

// The number of colours the picture is reduced to before saving; 0 when it is not reduced.
int reductionColors(const ConvertSettings& settings);

// How the converted picture is stored.
SaveOptions convertSaveOptions(const ConvertSettings& settings);

// Converts one file into the destination folder; false with a reason on failure. The
// output never replaces the file itself.
bool convertFile(const QString& input, const QString& destinationFolder,
                 const ConvertSettings& settings, QString& error);

struct ConvertCallbacks
{
    // " Converting " followed by the input path, before each file.
    std::function<void(const QString& status)> status;
    // "Unable to convert file " followed by the input path, and the reason for the log.
    std::function<void(const QString& message, const QString& reason)> failure;
};

// Converts every file in order; a file that fails is reported and the batch goes on. An
// existing output is replaced, except a picture of the batch (the input itself included)
// or a result written earlier in it: that file fails. Returns the number that failed.
int convertFiles(const QStringList& inputs, const QString& destinationFolder,
                 const ConvertSettings& settings, const ConvertCallbacks& callbacks);

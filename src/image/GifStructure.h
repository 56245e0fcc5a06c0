#pragma once

#include <QByteArrayView>
#include <QString>

// Walks the blocks of a GIF file up to its trailer without decoding pixels. The pixel
// decoder we use draws whatever a cut-off file holds and calls it a success; this check
// lets us refuse such files first.
bool checkGifStructure(QByteArrayView data, QString& error);

#pragma once

#include <QIcon>
#include <QImage>

// Pictures shipped inside the program (toolbar fallbacks, the splash picture). All of them are
// PNG: naming the format spares the image reader probing every installed format plug-in for
// each picture, which is most of the cost of loading small pictures at start-up.
QImage bundledImage(const QString& resourcePath);
QIcon bundledIcon(const QString& resourcePath);

#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// File masks with the platform's rules: "*" and "?" only, any case, and "*.*" for every
// name. A filter text holds masks separated by ";"; empty pieces are dropped.
QList<QRegularExpression> FileMasks(const QString& filter);
bool MatchesAnyMask(const QString& name, const QList<QRegularExpression>& masks);

#pragma once

#include "ZipComponent.h"

#include <QDateTime>
#include <QFile>
#include <vector>

// Writes an archive across numbered volume files and joins such a set back into one archive,
// moving it record by record and rewriting disk numbers and offsets. Volumes are files on
// every kind of drive; only removable drives ask the user for another disk.
class ZipSpanner
{
public:
    explicit ZipSpanner(TZipComponent& zip) : zip_(zip) {}

    // Both throw ZipError.
    void writeSpan(const QString& input, const QString& output);
    void readSpan(const QString& input, const QString& output);

private:
    struct EntryPlace
    {
        int disk = 0;
        quint64 offset = 0;
    };

    // Writing.
    void writeSplit(const char* data, qint64 length, qint64 room);
    void openOutputVolume();
    void closeOutputVolume();
    // Reading.
    void openInputVolume(int disk);
    void readAcross(char* data, qint64 length, int errorId);
    QByteArray readAcross(qint64 length, int errorId);

    void askForDisk(bool reading, quint64 archiveSize = 0);
    void progress(int type, const QString& name, qint64 size);
    void message(const QString& text);

    TZipComponent& zip_;
    QString root_;
    VolumeKind kind_ = VolumeKind::Fixed;
    int currentDisk_ = 0;
    int lastDisk_ = 0;
    QString setPath_; // writing: the name the volumes are made from; reading: a volume file
    QFile volume_;
    qint64 volumeBytes_ = 0;
    qint64 freeBytes_ = 0;
    quint64 archiveSize_ = 0;
    QDateTime inputDate_;
};

#pragma once

#include "ZipDirEntry.h"
#include "ZipMessages.h"

#include <QByteArrayView>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct ZipCallbackRecord;
class QFile;
class ZipLibrary;

// Add options (AddOptions), one bit each.
enum AddOption : unsigned {
    AddDirNames = 0x0001,
    AddRecurseDirs = 0x0002,
    AddMove = 0x0004,
    AddFreshen = 0x0008,
    AddUpdate = 0x0010,
    AddZipTime = 0x0020,
    AddForceDOS = 0x0040,
    AddHiddenFiles = 0x0080,
    AddEncrypt = 0x0100,
    AddSeparateDirs = 0x0200,
    AddDiskSpan = 0x0400,
    AddDiskSpanErase = 0x0800
};

// Extract options (ExtrOptions).
enum ExtrOption : unsigned {
    ExtrDirNames = 0x01,
    ExtrOverWrite = 0x02,
    ExtrFreshen = 0x04,
    ExtrUpdate = 0x08,
    ExtrTest = 0x10
};

enum TCodePage { cpAuto, cpNone, cpOEM };
enum THowToDelete { htdFinal, htdAllowUndo };

// Kinds of volume for spanning: only removable ones ask for another disk.
enum class VolumeKind { Fixed, Removable, Network };

struct VolumeInfo
{
    VolumeKind kind = VolumeKind::Fixed;
    double totalBytes = 0; // 0 when unknown
    double freeBytes = 0;
};

// Gives windows access to zip archives: lists the central directory itself and hands adding,
// extracting and testing to the two run-time libraries. Spanned archives are written and
// joined as numbered volume files. Plain QtCore: every question and message to the user goes
// through the callbacks, which windows fill in.
class TZipComponent : public QObject
{
    Q_OBJECT
public:
    explicit TZipComponent(QObject* parent = nullptr);
    ~TZipComponent() override;

    // Assigning lists the archive.
    QString ZipFilename() const { return zipFilename_; }
    void setZipFilename(const QString& path);
    QString DLLDirectory() const { return dllDirectory_; }
    void setDLLDirectory(const QString& folder);

    QStringList FSpecArgs;
    unsigned AddOptions = 0;
    unsigned ExtrOptions = 0;
    QString ExtrBaseDir;
    QString Password; // at most 255 characters; the libraries take 80
    int AddCompLevel = 9;
    bool Verbose = false;
    bool Trace = false;
    bool Unattended = false;
    QString TempDir;
    TCodePage CodePage = cpAuto;
    qint64 KeepFreeOnDisk1 = 0;
    qint64 MaxVolumeSize = 0;
    qint64 MinFreeVolumeSize = 65536;
    bool ConfirmErase = true;
    THowToDelete HowToDelete = htdAllowUndo;
    const QString VersionInfo = QStringLiteral("1.52");

    // ProgrType 0 new file, 1 progress, 2 end of batch, 3 total files, 4 total size.
    std::function<void(int progrType, const QString& filename, qint64 fileSize)> OnProgress;
    std::function<void(int errCode, const QString& message)> OnMessage;
    std::function<void()> OnDirUpdate;
    // Shows one of the component's own messages (not called when Unattended).
    std::function<void(const QString& message)> OnShowMessage;
    // Asks for another disk (OK or Cancel, or Retry or Cancel); true to go on. Only removable
    // volumes ask.
    std::function<bool(const QString& prompt)> OnAskDisk;
    // Asks whether to overwrite a volume file: 1 yes, 0 no, -1 cancel.
    std::function<int(const QString& question)> OnConfirmOverwrite;
    // The kind and size of the volume mounted at root; the default asks the system.
    std::function<VolumeInfo(const QString& root)> VolumeInfoOf;

    // Run-time state.
    const std::vector<ZipDirEntry>& Entries() const { return entries_; }
    int Count() const { return zipFilename_.isEmpty() ? 0 : int(entries_.size()); }
    int SuccessCount = 0;
    int ErrorCode = 0;
    int FullErrorCode = 0;
    QString ErrorMessage;
    QString ArchiveComment() const { return archiveComment_; }
    bool CancelRequested = false;
    qint64 TotalSize = 0;
    bool IsSpanned() const { return spanned_; }
    bool StructureWarning() const { return structureWarning_; }

    void List();
    void Add();
    void Extract();

    // Spanning: 0 success, -7 component error, -8 out of memory, -9 any other error.
    int WriteSpan(const QString& input, const QString& output);
    int ReadSpan(const QString& input, const QString& temporaryPath, QString& joined);

    // Volume n (0 based) of a set named after path: backup.zip gives backup001.zip, ...
    static QString spannedVolumeName(const QString& setPath, int disk);
    // Volume n of the set that the volume file path belongs to.
    static QString siblingVolumeName(const QString& volumePath, int disk);

private:
    friend class ZipSpanner;
    static int32_t libraryCallback(ZipCallbackRecord* record);
    void handleCallback(const ZipCallbackRecord& record);
    void reportMessage(int id, const QString& extra = {});
    void reportError(const ZipError& error);
    // Runs one spanning step; reports what it throws and returns 0, -7, -8 or -9.
    int runSpanStep(const std::function<void()>& step);
    std::unique_ptr<ZipLibrary> loadLibrary(bool zip);
    QString convertText(QByteArrayView raw, uint16_t madeBy, uint16_t flags) const;
    void readCentralDirectory(QFile& file, quint64 offset, quint64 total);
    void clearListing();
    QString temporaryZipName() const;
    // Keeps the temporary archive of a moving add whose volumes could not be written.
    void keepMovedArchive(const QString& temporary);
    VolumeInfo volumeInfo(const QString& root) const;

    // List's end-of-central-directory search; fills the geometry below.
    void findEndOfCentralDirectory(QFile& file);

    QString zipFilename_;
    QString dllDirectory_;
    std::vector<ZipDirEntry> entries_;
    QString archiveComment_;
    bool addBusy_ = false;
    bool extractBusy_ = false;

    // Archive geometry of the last listing.
    quint64 fileSize_ = 0;
    quint64 endOffset_ = 0;
    quint64 centralOffset_ = 0;
    quint64 storedCentralOffset_ = 0;
    quint64 centralSize_ = 0;
    quint64 totalEntries_ = 0;
    int diskNumber_ = 0;
    int centralDisk_ = 0;
    bool spanned_ = false;
    bool firstVolume_ = false;
    bool structureWarning_ = false;
    quint64 lowestLocalOffset_ = 0;
    QString volumeLabel_;
    QString driveRoot_;
    double driveFree_ = 0;
    double driveTotal_ = 0;
};

/*
 * Drives zip archives through two run-time libraries, one for adding and one for extracting, each
 * loaded from disk for a single run. Add and Extract check their inputs, load the library, fill a
 * parameter block that points back at this object, and call the library's entry point. The library
 * reports through libraryCallback, which updates progress, messages and error codes and keeps the
 * event loop running so a Cancel can be requested. Spanned archives are built as one temporary
 * archive and then split into volumes by WriteSpan, or joined into a temporary file by ReadSpan
 * before extraction.
 */
#include "ZipComponent.h"

#include "ZipLibrary.h"
#include "platform/Utility.h"
#include "zip/ZipLibApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <new>
#include <vector>

namespace {
const char* const ZipLibName = "libtarnwick-ziplib.so";
const char* const UnzLibName = "libtarnwick-unzlib.so";

// Yields the library's own true constant, or 0, for the parameter block.
int32_t boolean(bool value)
{
    return value ? ZIPLIB_TRUE : 0;
}

// The libraries take a password of at most 80 bytes.
QByteArray libraryPassword(const QString& password)
{
    // Cut to 255 characters before encoding, then to 80 UTF-8 bytes.
    return password.left(255).toUtf8().left(80);
}

// The C strings of a list of file patterns, kept alive for one library run.
struct SpecList
{
    explicit SpecList(const QStringList& specs)
    {
        for (const QString& spec : specs)
            texts.push_back(spec.toLocal8Bit());
        // Pointers are taken only after every text has been stored, so the records point into the
        // vector's final elements.
        for (const QByteArray& text : texts)
            records.push_back({text.constData()});
    }
    std::vector<QByteArray> texts;
    std::vector<ZipFileSpec> records;
};
} // namespace

TZipComponent::TZipComponent(QObject* parent) : QObject(parent) {}

TZipComponent::~TZipComponent() = default;

void TZipComponent::setZipFilename(const QString& path)
{
    zipFilename_ = path;
    // Setting a name lists it at once, so Entries() and IsSpanned() describe the new archive.
    List();
}

void TZipComponent::setDLLDirectory(const QString& folder)
{
    dllDirectory_ = folder;
    // Trailing slashes are trimmed but a lone "/" is kept: "/opt/lib//" becomes "/opt/lib".
    while (dllDirectory_.size() > 1 && dllDirectory_.endsWith(QLatin1Char('/')))
        dllDirectory_.chop(1);
}

void TZipComponent::reportMessage(int id, const QString& extra)
{
    reportError(ZipError{id, zipMessageText(id) + extra});
}

void TZipComponent::reportError(const ZipError& error)
{
    ErrorMessage = error.text;
    ErrorCode = error.id;
    if (!Unattended && OnShowMessage)
        OnShowMessage(error.text);
    // OnMessage is called even in unattended runs, always with code 0; only OnShowMessage is held
    // back.
    if (OnMessage)
        OnMessage(0, error.text);
}

// DLLDirectory first, then the program's own folder, then the system's search order.
std::unique_ptr<ZipLibrary> TZipComponent::loadLibrary(bool zip)
{
    const QString name = QString::fromLatin1(zip ? ZipLibName : UnzLibName);
    QString path = name;
    if (!dllDirectory_.isEmpty() && QFileInfo::exists(dllDirectory_ + u'/' + name))
        path = dllDirectory_ + u'/' + name;
    else if (QCoreApplication::instance() &&
             QFileInfo::exists(QCoreApplication::applicationDirPath() + u'/' + name))
        path = QCoreApplication::applicationDirPath() + u'/' + name;
    // The bare name is used when neither folder has the file, which leaves the search to the
    // system.
    std::unique_ptr<ZipLibrary> library = ZipLibrary::load(path);
    if (!library) {
        reportMessage(zip ? ZipMsg::ZipLibNotFound : ZipMsg::UnzLibNotFound);
        return nullptr;
    }
    if (Trace)
        reportMessage(zip ? ZipMsg::ZipLibLoaded : ZipMsg::UnzLibLoaded);
    // Both entry points are checked here, so Add and Extract can cast and call them without
    // further null checks.
    if (!library->symbol(zip ? "ZipLibExec" : "UnzLibExec")) {
        reportMessage(zip ? ZipMsg::ZipLibNoExec : ZipMsg::UnzLibNoExec);
        return nullptr;
    }
    if (!library->symbol(zip ? "GetZipLibVersion" : "GetUnzLibVersion")) {
        reportMessage(zip ? ZipMsg::ZipLibNoVersion : ZipMsg::UnzLibNoVersion);
        return nullptr;
    }
    return library;
}

int32_t TZipComponent::libraryCallback(ZipCallbackRecord* record)
{
    // The parameter block's caller field carries this object through the C library back to its
    // member functions.
    auto* self = static_cast<TZipComponent*>(record->caller);
    self->handleCallback(*record);
    // The value read before pending events run: a Cancel seen now counts at the next call.
    const bool cancel = self->CancelRequested;
    // Running pending events keeps windows responsive during the run and lets a Cancel button set
    // CancelRequested.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    return cancel ? -1 : 0;
}

void TZipComponent::handleCallback(const ZipCallbackRecord& record)
{
    // The text field is a fixed-size buffer; it is read up to its first NUL or its full size,
    // whichever comes first.
    const QString text = QString::fromUtf8(record.text, qstrnlen(record.text, sizeof record.text));
    switch (record.actionCode) {
    case ZIPLIB_ACTION_NEW_FILE:
        if (OnProgress)
            OnProgress(0, text, record.fileSize);
        break;
    case ZIPLIB_ACTION_PROGRESS:
        if (OnProgress)
            OnProgress(1, QString(), record.fileSize);
        break;
    case ZIPLIB_ACTION_END_OF_BATCH:
        if (OnProgress)
            OnProgress(2, QString(), 0);
        break;
    case ZIPLIB_ACTION_MESSAGE: {
        QString message = text;
        while (!message.isEmpty() && message.back().isSpace())
            message.chop(1);
        ErrorMessage = message;
        // Code 0 leaves the last error in place; otherwise ErrorCode keeps the low byte, so 0x0105
        // gives ErrorCode 5 and FullErrorCode 0x0105.
        if (record.errorCode != 0) {
            ErrorCode = record.errorCode & 0xFF;
            FullErrorCode = record.errorCode;
        }
        if (OnMessage)
            OnMessage(record.errorCode, message);
        break;
    }
    case ZIPLIB_ACTION_TOTAL_FILES:
        if (OnProgress)
            OnProgress(3, QString(), record.fileSize);
        break;
    case ZIPLIB_ACTION_TOTAL_SIZE:
        TotalSize = record.fileSize;
        if (OnProgress)
            OnProgress(4, QString(), record.fileSize);
        break;
    default:
        break;
    }
}

QString TZipComponent::temporaryZipName() const
{
    // The file is created to reserve a unique name and kept on disk after this object is
    // destroyed; an empty result means no file could be created.
    const QString folder = TempDir.isEmpty() ? QDir::tempPath() : TempDir;
    QTemporaryFile file(folder + QStringLiteral("/zipXXXXXX.zip"));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

void TZipComponent::Add()
{
    SuccessCount = 0;
    if (FSpecArgs.isEmpty()) {
        reportMessage(ZipMsg::NoFilesToZip);
        return;
    }
    if (zipFilename_.isEmpty()) {
        reportMessage(ZipMsg::NoZipFile);
        return;
    }
    if (Unattended && (AddOptions & AddEncrypt) && Password.isEmpty()) {
        reportMessage(ZipMsg::NoPassword);
        return;
    }
    // Either spanning bit makes the library write to a temporary archive that WriteSpan later
    // splits into volumes.
    const bool span = AddOptions & (AddDiskSpan | AddDiskSpanErase);
    QString target = QFileInfo(zipFilename_).absoluteFilePath();
    if (span) {
        if (AddOptions & (AddFreshen | AddUpdate)) {
            reportMessage(ZipMsg::SpanNoUpdate);
            return;
        }
        if (zipFilename_.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
            reportMessage(ZipMsg::NoSpanExe);
            return;
        }
        target = temporaryZipName();
        if (target.isEmpty()) {
            reportMessage(ZipMsg::NoTempFile);
            return;
        }
        // Only the reserved name is used; the file is removed before the library writes the
        // archive there.
        QFile::remove(target);
        if (Verbose && OnMessage)
            OnMessage(0, QStringLiteral("Temporary zipfile: ") + target);
    }
    // The callback runs the event loop, so a second Add can arrive during a run; it is ignored
    // without a message.
    if (addBusy_)
        return;
    addBusy_ = true;
    CancelRequested = false;
    const std::unique_ptr<ZipLibrary> library = loadLibrary(true);
    if (!library) {
        addBusy_ = false;
        return;
    }
    try {
        const auto version =
            reinterpret_cast<GetLibVersionFunc>(library->symbol("GetZipLibVersion"));
        const auto exec = reinterpret_cast<ZipLibExecFunc>(library->symbol("ZipLibExec"));
        version();
        const SpecList specs(FSpecArgs);
        const QByteArray password = libraryPassword(Password);
        const QByteArray archive = QFile::encodeName(target);
        const QByteArray tempDir = QFile::encodeName(TempDir);
        ZipParams params = {};
        params.caller = this;
        params.interfaceVersion = ZIPLIB_INTERFACE_VERSION;
        params.callback = &TZipComponent::libraryCallback;
        params.trace = boolean(Trace);
        params.password = password.constData();
        params.encrypt = boolean(AddOptions & AddEncrypt);
        params.hiddenFiles = boolean(AddOptions & AddHiddenFiles);
        // The options and the library's flags run in opposite senses: AddSeparateDirs clear sets
        // noDirEntries, and AddDirNames clear sets junkDirNames.
        params.noDirEntries = boolean(!(AddOptions & AddSeparateDirs));
        params.verbose = boolean(Verbose || Trace);
        params.level = AddCompLevel;
        params.junkDirNames = boolean(!(AddOptions & AddDirNames));
        params.recurseDirs = boolean(AddOptions & AddRecurseDirs);
        params.forceDos = boolean(AddOptions & AddForceDOS);
        params.move = boolean(AddOptions & AddMove);
        params.update = boolean(AddOptions & AddUpdate);
        // Update wins over freshen: with both bits set, update is 1 and freshen is 0.
        params.freshen = boolean((AddOptions & AddFreshen) && !(AddOptions & AddUpdate));
        params.zipTime = boolean(AddOptions & AddZipTime);
        params.specCount = int32_t(specs.records.size());
        params.zipFileName = archive.constData();
        params.tempDir = TempDir.isEmpty() ? nullptr : tempDir.constData();
        params.specs = specs.records.data();
        SuccessCount = exec(&params);
        if (span) {
            // The volumes count as written only when the library stored at least one file and
            // WriteSpan returned 0.
            const bool written = SuccessCount > 0 && WriteSpan(target, zipFilename_) == 0;
            // A moving run has deleted the files it stored: keep their only copy.
            if (SuccessCount > 0 && !written && (AddOptions & AddMove))
                keepMovedArchive(target);
            else
                QFile::remove(target);
            // When the volumes were not written, the run counts nothing added, even though the
            // temporary archive held files.
            if (!written)
                SuccessCount = 0;
        }
    } catch (const std::exception&) {
        reportMessage(ZipMsg::LibAbort);
    }
    // Each run uses up its file list, so the next run needs FSpecArgs filled again.
    FSpecArgs.clear();
    CancelRequested = false;
    addBusy_ = false;
    if (SuccessCount > 0)
        List();
}

// The archive goes beside the volumes it was meant for, under the set's own name (which no
// volume takes) or a numbered one; where that fails it stays where it is.
void TZipComponent::keepMovedArchive(const QString& temporary)
{
    const QFileInfo intended(QFileInfo(zipFilename_).absoluteFilePath());
    const QString suffix = intended.suffix().isEmpty() ? QString() : u'.' + intended.suffix();
    QString kept = intended.filePath();
    // When "backup.zip" exists, "backup (2).zip" is tried next, then "backup (3).zip", keeping the
    // suffix.
    for (int number = 2; QFileInfo::exists(kept); ++number)
        kept = intended.dir().filePath(
            QStringLiteral("%1 (%2)%3").arg(intended.completeBaseName()).arg(number).arg(suffix));
    // If the rename fails, the message names the temporary file, which is then left in place.
    if (!QFile::rename(temporary, kept))
        kept = temporary;
    reportError(ZipError{ErrorCode,
                         QStringLiteral("The moved files are kept in the archive %1").arg(kept)});
}

void TZipComponent::Extract()
{
    SuccessCount = 0;
    // Unlike Add, this needs the archive to exist already.
    if (zipFilename_.isEmpty() || !QFileInfo::exists(zipFilename_)) {
        reportMessage(ZipMsg::NoZipFile);
        return;
    }
    if (extractBusy_)
        return;
    extractBusy_ = true;
    CancelRequested = false;
    const std::unique_ptr<ZipLibrary> library = loadLibrary(false);
    if (!library) {
        extractBusy_ = false;
        return;
    }
    try {
        QString source = QFileInfo(zipFilename_).absoluteFilePath();
        QString joined;
        bool ready = true;
        // spanned_ comes from the last listing; the volumes are joined into a temporary file,
        // which is extracted and then removed.
        if (spanned_) {
            ready =
                ReadSpan(zipFilename_, TempDir.isEmpty() ? QDir::tempPath() : TempDir, joined) == 0;
            source = joined;
        }
        extractBusy_ = true; // joining clears the mark when it ends
        // The library extracts relative to the current folder. A destination that cannot
        // become it stops the run: the entries must not land wherever that folder is.
        const QString previous = QDir::currentPath();
        // The current folder changes only when a destination is given, is a folder, and can be
        // entered.
        const bool moved = ready && !ExtrBaseDir.isEmpty() && QFileInfo(ExtrBaseDir).isDir() &&
                           QDir::setCurrent(ExtrBaseDir);
        // A test run writes no files, so it may go on in the current folder when the destination
        // cannot be entered.
        if (ready && !moved && !ExtrBaseDir.isEmpty() && !(ExtrOptions & ExtrTest)) {
            reportError(ZipError{
                ZipMsg::CannotCreate,
                QStringLiteral("The destination folder %1 cannot be opened").arg(ExtrBaseDir)});
            ready = false;
        }
        if (ready) {
            const auto version =
                reinterpret_cast<GetLibVersionFunc>(library->symbol("GetUnzLibVersion"));
            const auto exec = reinterpret_cast<UnzLibExecFunc>(library->symbol("UnzLibExec"));
            version();
            const SpecList specs(FSpecArgs);
            const QByteArray password = libraryPassword(Password);
            const QByteArray archive = QFile::encodeName(source);
            UnzParams params = {};
            params.caller = this;
            params.interfaceVersion = UNZLIB_INTERFACE_VERSION;
            params.callback = &TZipComponent::libraryCallback;
            params.trace = boolean(Trace);
            params.password = password.constData();
            params.test = boolean(ExtrOptions & ExtrTest);
            params.verbose = boolean(Verbose || Trace);
            params.update = boolean(ExtrOptions & ExtrUpdate);
            params.freshen = boolean((ExtrOptions & ExtrFreshen) && !(ExtrOptions & ExtrUpdate));
            params.dirNames = boolean(ExtrOptions & ExtrDirNames);
            params.overwrite = boolean(ExtrOptions & ExtrOverWrite);
            params.specCount = int32_t(specs.records.size());
            params.zipFileName = archive.constData();
            params.specs = specs.records.data();
            SuccessCount = exec(&params);
            // The previous folder is restored only when it was changed.
            if (moved)
                QDir::setCurrent(previous);
        }
        if (!joined.isEmpty())
            QFile::remove(joined);
    } catch (const std::exception&) {
        reportMessage(ZipMsg::UnzLibAbort);
    }
    FSpecArgs.clear();
    CancelRequested = false;
    extractBusy_ = false;
}

VolumeInfo TZipComponent::volumeInfo(const QString& root) const
{
    // A VolumeInfoOf callback replaces the system query entirely.
    if (VolumeInfoOf)
        return VolumeInfoOf(root);
    VolumeInfo info;
    const DiskSpace space = GetDiskSpace(root);
    info.totalBytes = space.totalBytes;
    info.freeBytes = space.freeBytes;
    const QStorageInfo storage(root);
    const QByteArray type = storage.fileSystemType();
    static const QList<QByteArray> network = {"nfs",        "nfs4",  "cifs", "smb3", "smbfs",
                                              "fuse.sshfs", "sshfs", "9p",   "afs"};
    // Network file systems are recognised by type name before path or device are considered.
    if (network.contains(type)) {
        info.kind = VolumeKind::Network;
        return info;
    }
    if (root.startsWith(QLatin1String("/media/")) ||
        root.startsWith(QLatin1String("/run/media/"))) {
        info.kind = VolumeKind::Removable;
        return info;
    }
    // The device's file name names its sysfs entry: /dev/sdb1 gives sdb1.
    const QString device = QFileInfo(QString::fromLocal8Bit(storage.device())).fileName();
    if (!device.isEmpty()) {
        QFile removable(QStringLiteral("/sys/class/block/%1/removable").arg(device));
        // A partition has no removable file of its own, so its parent disk's is read:
        // sdb1/../removable is sdb's.
        if (!removable.exists())
            removable.setFileName(QStringLiteral("/sys/class/block/%1/../removable").arg(device));
        if (removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1")
            info.kind = VolumeKind::Removable;
    }
    return info;
}

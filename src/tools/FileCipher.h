#pragma once

#include "FileAccess.h"
#include "ToolCallbacks.h"

#include <QString>
#include <QStringList>

// Encrypting and decrypting files with a pass phrase. An encrypted file is the 32-byte key
// check block followed by the source's bytes encrypted, exactly as long as the source (see
// BlowfishChain). Sources are never changed. Each result is written to a temporary file in
// the destination folder and renamed over the destination only when complete (and, when
// decrypting, only after the check block matched), so a failed run never destroys an
// existing destination file.
enum class CipherMode { Encrypt, Decrypt };

namespace CipherTexts {
// "Encrypt Files" / "Decrypt Files".
QString windowCaption(CipherMode mode);
// "&Encrypt" / "&Decrypt".
QString runButton(CipherMode mode);
// "Encryption key:" / "Decryption key:".
QString keyLabel(CipherMode mode);
// " Files to be encrypted " / " Files to be decrypted ".
QString filesGroup(CipherMode mode);
// "You must enter an encryption key" / "... a decryption key".
QString noKey(CipherMode mode);
// "Unable to encrypt file " / "Unable to decrypt file " and the source path.
QString unableTo(CipherMode mode, const QString& source);
// The decryption failure for a wrong key or a file this tool did not write.
QString notDecryptable(const QString& source);
// "3 files encrypted", the plural for any count.
QString summary(CipherMode mode, int count);
} // namespace CipherTexts

// The checks before a run, in the order the dialog makes them: the message to show, or an
// empty text when the run may start. The same folder is refused also under another name.
QString checkCipherRun(CipherMode mode, const QString& passPhrase, const QString& sourceFolder,
                       const QString& destinationFolder);

struct CipherResult
{
    int succeeded = 0;
    int failed = 0;
    bool cancelled = false;
};

// Encrypts or decrypts each source file into destinationFolder under its own name, in
// order. Each failure goes to callbacks.error with its message; the run goes on. The
// progress text is the path of the file being worked on; a cancel is seen between pieces
// and leaves the current destination untouched. Each result is flushed to the disk before
// it takes its name. A destination marked read-only or not a plain file is not replaced,
// nor a result written earlier in the same run (two sources of one name). A new result gets
// its source's permissions (less the umask); a replaced destination keeps its own.
CipherResult runFileCipher(CipherMode mode, const QString& passPhrase, const QStringList& sources,
                           const QString& destinationFolder, const ToolCallbacks& callbacks = {},
                           const FlushFunction& flush = {});

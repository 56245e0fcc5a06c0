/*
 * Defines the fixed user-facing texts of the file tools as inline constants, so every file that
 * includes the header shares one object of each text. Texts ending in ": " or a blank are
 * prefixes: the engines append a count, a path or a file name, as in gettingFolderList followed by
 * "12". Leading and trailing blanks are part of the texts and show as written.
 */
#pragma once

#include <QString>

// The texts the file tools show, shared by their dialogs and tarnwick-cli. Texts that carry
// numbers or names are built by the functions of each engine.
namespace ToolTexts {
// Message box titles.
inline const QString errorTitle = QStringLiteral("Error");
inline const QString confirmTitle = QStringLiteral("Confirm");

// Folder sizes.
inline const QString folderSizesCaption = QStringLiteral("Folder Sizes - ");
inline const QString cancelPanel = QStringLiteral(" Cancel");
inline const QString reportCanceled = QStringLiteral("Report canceled");
// Followed by the number of folders read so far, counted from 1.
inline const QString gettingFolderList = QStringLiteral(" Getting folder list: ");
// Followed by the running folder index while display paths are built.
inline const QString totalingFolderSizes = QStringLiteral(" Totaling folder sizes: ");
// Followed by the index of the folder whose subfolder totals are being computed.
inline const QString calculatingSubfolderTotals = QStringLiteral(" Calculating subfolder totals: ");
// The "&" marks the mnemonic letter of a button in Qt.
inline const QString printButton = QStringLiteral("&Print");
inline const QString exportButton = QStringLiteral("&Export CSV");
inline const QString closeButton = QStringLiteral("&Close");
inline const QString csvFilter = QStringLiteral("Comma-delimited files (*.csv)");
inline const QString pagePrefix = QStringLiteral("Page");

// Encrypt and decrypt.
inline const QString encryptNote = QStringLiteral(
    "NOTE: You must keep a record of this key, as it will be necessary in order to decrypt the "
    "files.");
inline const QString sourceFolderLabel = QStringLiteral("Source Folder:");
inline const QString selectDestinationGroup = QStringLiteral(" Select Destination Folder ");
inline const QString cancelButton = QStringLiteral("&Cancel");
inline const QString selectDestination =
    QStringLiteral("You must select a folder as the destination");
inline const QString sameFolder =
    QStringLiteral("Destination folder cannot be the same as source folder");

// Group rename.
inline const QString noNewExtension = QStringLiteral("No new extension specified");
inline const QString filesToBeRenamed = QStringLiteral(" Files to be renamed ");
inline const QString newExtensionLabel = QStringLiteral("New extension:");
inline const QString optionsGroup = QStringLiteral(" Options ");
inline const QString replaceExtension = QStringLiteral("Replace current extension");
inline const QString addExtension = QStringLiteral("Add to current extension");
inline const QString renameButton = QStringLiteral("&Rename");
// runGroupRename appends the running count after each successful rename.
inline const QString filesRenamed = QStringLiteral("Files renamed: ");
// Followed by the file's name without its folder.
inline const QString unableToRename = QStringLiteral("Unable to rename file ");

// Change file date and time.
inline const QString fileDateCaption = QStringLiteral("Change File Date/Time");
inline const QString folderPrefix = QStringLiteral("Folder: ");
inline const QString selectedFilesGroup = QStringLiteral(" Selected Files/Folders ");
inline const QString changeToLabel = QStringLiteral("Change to:");
// runFileDate appends the file's name without its folder.
inline const QString unableToSetDate = QStringLiteral("Unable to set date/time for file ");
// Reported once by runFileDate when the moment falls outside the years a packed file date can
// hold; no file is touched then.
inline const QString dateOutOfRange =
    QStringLiteral("File dates can only be set to the years 1980 to 2099");
inline const QString timeSkipped =
    QStringLiteral("This time does not exist here: the clocks skip it when they change");

// Destroy.
inline const QString unableToDelete = QStringLiteral("Unable to delete file ");
} // namespace ToolTexts

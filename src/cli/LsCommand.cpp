/*
 * Lists a folder through the shell namespace layer. A path containing ':///' is used as given; any
 * other path is made absolute against the current folder. The path becomes an item id list, and
 * its folder object enumerates folders, non-folders and hidden items. The collected ids are sorted
 * with the folder's own CompareIDs on the chosen column. Each item's attributes and absolute id
 * list then feed GetItemDetails for the size, type and modified texts. A failure to resolve or
 * enumerate prints the system message and returns 1; bad arguments return 2.
 */
#include "LsCommand.h"

#include "shell/ShellControlUtils.h"
#include "shell/UPTShellUtils.h"

#include <QDir>

#include <algorithm>

namespace {
// The attributes the list asks of every item for its texts.
constexpr std::uint32_t ListAttributes = 0xF00F0037u;

// The backslash is doubled so escapes stay unambiguous: a name holding a tab and one holding a
// literal backslash-t print differently. Other code points below 0x20, and 0x7F, become two-digit
// hex, so 0x1B prints as \x1b.
QString escapeControls(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

int usage(QTextStream& err)
{
    err << "usage: tarnwick-cli ls [--sort=name|size|type|modified] [--desc] PATH\n";
    return 2;
}
} // namespace

int runLsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    static const QStringList columns = {"name", "size", "type", "modified"};
    int column = 0;
    bool descending = false;
    QString path;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--sort="))) {
            // The column index is the word's position in columns, from name 0 to modified 3, and
            // is passed straight to CompareIDs. An unknown word gives -1.
            column = int(columns.indexOf(argument.mid(7)));
            if (column < 0) {
                err << "tarnwick-cli ls: unknown sort column '" << argument.mid(7) << "'\n";
                return usage(err);
            }
        } else if (argument == QLatin1String("--desc")) {
            descending = true;
        } else if (argument.startsWith(QLatin1String("--")) || !path.isEmpty()) {
            return usage(err);
        } else {
            path = argument;
        }
    }
    if (path.isEmpty())
        return usage(err);
    const QString target =
        path.contains(QLatin1String(":///")) ? path : QDir::current().absoluteFilePath(path);

    HRESULT hr = S_OK;
    IdListPtr folderList(PathToIdList(target, &hr));
    std::shared_ptr<ShellFolder> folder;
    std::unique_ptr<EnumIdList> items;
    if (folderList && SUCCEEDED(hr))
        hr = GetShellFolder(folderList.get(), folder);
    if (folder)
        hr = folder->EnumObjects(SHCONTF::FOLDERS | SHCONTF::NONFOLDERS | SHCONTF::INCLUDEHIDDEN,
                                 items);
    if (!folderList || FAILED(hr) || !items) {
        err << "tarnwick-cli ls: cannot list '" << path << "': " << SysErrorMessage(hr) << "\n";
        return 1;
    }

    std::vector<IdListPtr> ids;
    PItemIDList item = nullptr;
    // Any result other than S_OK ends the loop. Only a failing result is reported, so a non-error
    // end such as S_FALSE lists what was collected.
    while ((hr = items->Next(item)) == S_OK)
        ids.emplace_back(item);
    if (FAILED(hr)) {
        err << "tarnwick-cli ls: cannot list '" << path << "': " << SysErrorMessage(hr) << "\n";
        return 1;
    }
    std::sort(ids.begin(), ids.end(), [&](const IdListPtr& a, const IdListPtr& b) {
        // The sign of the short value from CompareIDs orders each pair. --desc reverses the test
        // rather than reversing the list after sorting.
        const int order = ShortFromResult(folder->CompareIDs(column, a.get(), b.get()));
        return descending ? order > 0 : order < 0;
    });

    for (const IdListPtr& id : ids) {
        PCItemIDList relative = id.get();
        std::uint32_t attributes = ListAttributes;
        // attributes starts as the requested mask, and GetAttributesOf updates it in place for
        // this one item.
        folder->GetAttributesOf(1, &relative, attributes);
        IdListPtr absolute(ConcatIdLists(nullptr, folderList.get(), relative));
        QString size;
        QString modified;
        QString type;
        GetItemDetails(absolute.get(), attributes, size, modified, type);
        out << escapeControls(GetDisplayName(folder.get(), relative, dnInFolder)) << '\t' << size
            << '\t' << type << '\t' << modified << '\n';
    }
    return 0;
}

/*
 * collectFiles takes each spec in turn, expanding wildcards with glob, and feeds every path to one
 * Collector. addPath stats it, recurses into folders through addDirectory when asked, and hands
 * regular files and wanted folder entries to store, which turns the disk path into the stored name
 * and keeps one file per name. The shared result gathers files, warnings and entered folders, and
 * the matched counter lets collectFiles warn about a spec that produced nothing.
 */
#include "FileCollector.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <glob.h>
#include <map>
#include <utility>

namespace {
bool hasWildcard(const std::string& spec)
{
    return spec.find_first_of("*?[") != std::string::npos;
}

bool isHidden(const std::string& name)
{
    return !name.empty() && name[0] == '.';
}

// Drops a leading "/" and "." components, and takes each ".." back with the component
// before it (or drops it at the start): stored names never climb, since extraction refuses
// such entries.
std::string storedPath(const std::string& path)
{
    std::string out;
    size_t pos = 0;
    // The <= runs once more after the last slash so the final component is handled: "/a/./b/../c"
    // gives "a/c" and "../x" gives "x".
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(pos, end - pos);
        if (part == "..") {
            const size_t slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (!part.empty() && part != ".") {
            out += out.empty() ? part : "/" + part;
        }
        pos = end + 1;
    }
    return out;
}

class Collector
{
public:
    explicit Collector(const CollectOptions& options) : options_(options) {}
    void addPath(const std::string& path, bool named);
    CollectResult result;
    size_t matched = 0; // items found, also those already stored

private:
    void addDirectory(const std::string& path);
    void store(const std::string& path, const struct stat& status);

    const CollectOptions& options_;
    // Each stored name with the file it stands for.
    std::map<std::string, std::pair<dev_t, ino_t>> seen_;
};

void Collector::store(const std::string& path, const struct stat& status)
{
    // The archive being written is recognised by device and inode, whatever path leads to it.
    if (status.st_dev == options_.skipDevice && status.st_ino == options_.skipInode)
        return;
    std::string name = storedPath(path);
    // Without folder names, folder entries are dropped and files keep only their last component.
    if (options_.junkDirNames) {
        if (S_ISDIR(status.st_mode))
            return;
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            name.erase(0, slash + 1);
    }
    if (name.empty())
        return;
    if (options_.forceDos)
        name = dosName(name);
    if (S_ISDIR(status.st_mode))
        name += '/';
    // Counted before the duplicate check, so a spec whose files were all taken already still
    // counts as matched.
    ++matched;
    const auto [found, added] = seen_.emplace(name, std::pair(status.st_dev, status.st_ino));
    // The same file reached twice, say by two specs, is kept once without a word; a different file
    // under a taken name is warned about and left out.
    if (!added) {
        if (found->second != std::pair(status.st_dev, status.st_ino))
            result.warnings.push_back(path + ": another file goes in as " + name + ", not added");
        return;
    }
    result.files.push_back({path, name, status});
}

void Collector::addPath(const std::string& path, bool named)
{
    struct stat status;
    // stat follows links, so a link to a file is stored as that file's contents.
    if (stat(path.c_str(), &status) != 0) {
        result.warnings.push_back(path + ": " + strerror(errno));
        return;
    }
    // A folder gives its own entry only with dirEntries and its contents only with recurse; with
    // neither it adds nothing.
    if (S_ISDIR(status.st_mode)) {
        if (options_.dirEntries)
            store(path, status);
        if (options_.recurse) {
            result.folders.push_back(path);
            addDirectory(path);
        }
        return;
    }
    // Devices, pipes and sockets are left out; only a path given by name gets a warning.
    if (!S_ISREG(status.st_mode)) {
        if (named)
            result.warnings.push_back(path + ": not a regular file, skipped");
        return;
    }
    store(path, status);
}

void Collector::addDirectory(const std::string& path)
{
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        result.warnings.push_back(path + ": " + strerror(errno));
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (isHidden(name) && !options_.hidden)
            continue;
        names.push_back(name);
    }
    closedir(dir);
    // Sorted so that the archive order does not depend on the order readdir returns.
    std::sort(names.begin(), names.end());
    // Avoids a double slash when the path already ends in one.
    const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
    for (const std::string& name : names) {
        const std::string child = prefix + name;
        struct stat link;
        // Linked folders are not entered: a link to a parent would never end.
        if (lstat(child.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            struct stat target;
            if (stat(child.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
                continue;
        }
        addPath(child, false);
    }
}

// Each side keeps at most its limit of characters, allowed ASCII ones in capitals and others as
// "_": "report.final.txt" gives base "REPORT_F" and extension "TXT".
std::string dosPart(const std::string& part)
{
    auto clean = [](std::string text, size_t limit) {
        std::string out;
        for (char c : text) {
            if (out.size() == limit)
                break;
            const unsigned char u = static_cast<unsigned char>(c);
            out.push_back(u < 0x80 && (std::isalnum(u) || strchr("!#$%&'()-@^_`{}~", c))
                              ? char(std::toupper(u))
                              : '_');
        }
        return out;
    };
    const size_t dot = part.rfind('.');
    // A leading dot is no extension: ".profile" becomes "_PROFILE".
    if (dot == std::string::npos || dot == 0)
        return clean(part, 8);
    const std::string extension = clean(part.substr(dot + 1), 3);
    const std::string base = clean(part.substr(0, dot), 8);
    // A trailing dot leaves an empty extension and no dot: "name." gives "NAME".
    return extension.empty() ? base : base + "." + extension;
}
} // namespace

std::string dosName(const std::string& storedName)
{
    std::string out;
    size_t pos = 0;
    while (pos < storedName.size()) {
        size_t end = storedName.find('/', pos);
        if (end == std::string::npos)
            end = storedName.size();
        if (!out.empty())
            out += '/';
        out += dosPart(storedName.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

CollectResult collectFiles(const std::vector<std::string>& specs, const CollectOptions& options)
{
    Collector collector(options);
    for (const std::string& spec : specs) {
        const size_t before = collector.matched;
        const size_t warned = collector.result.warnings.size();
        if (hasWildcard(spec)) {
            glob_t matches = {};
            // GLOB_PERIOD lets patterns match names starting with a dot, which can include "." and
            // ".." themselves, so those are filtered below.
            if (glob(spec.c_str(), options.hidden ? GLOB_PERIOD : 0, nullptr, &matches) == 0)
                for (size_t i = 0; i < matches.gl_pathc; ++i) {
                    const std::string match = matches.gl_pathv[i];
                    const size_t slash = match.rfind('/');
                    const std::string base =
                        slash == std::string::npos ? match : match.substr(slash + 1);
                    if (base != "." && base != "..")
                        collector.addPath(match, false);
                }
            globfree(&matches);
        } else {
            collector.addPath(spec, true);
        }
        // Neither a new match nor a warning came from this spec, for example a folder named
        // without recurse or dirEntries.
        if (collector.matched == before && collector.result.warnings.size() == warned)
            collector.result.warnings.push_back(spec + ": nothing matched");
    }
    return std::move(collector.result);
}

/*
 * Checks archive entry names and symbolic link targets purely as text, so extraction can refuse
 * anything absolute, drive-prefixed, NUL-bearing or climbing out of the destination. Both slash
 * kinds split components, and neither function touches the file system.
 */
#include "EntryPath.h"

#include <algorithm>

namespace {
// Every separator ends a part, so leading, doubled or trailing separators give empty parts:
// "/a//b/" yields "", "a", "", "b", "". Callers skip the empty ones.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    parts.push_back(part);
    return parts;
}

// Only a letter and a colon at the very start count; a colon anywhere later is left alone.
bool isDrivePrefix(const std::string& name)
{
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}
} // namespace

bool entryPathComponents(const std::string& name, std::vector<std::string>& components,
                         std::string& reason)
{
    components.clear();
    if (name.find('\0') != std::string::npos) {
        reason = "name contains a NUL byte";
        return false;
    }
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
        reason = "absolute path";
        return false;
    }
    if (isDrivePrefix(name)) {
        reason = "drive prefix";
        return false;
    }
    // Empty and "." parts drop out, so "a//./b" gives a, b. Any ".." is refused, even one that
    // would stay inside, as in "a/../b".
    for (std::string& part : split(name)) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            reason = "path climbs out with \"..\"";
            return false;
        }
        components.push_back(std::move(part));
    }
    if (components.empty()) {
        reason = "empty name";
        return false;
    }
    return true;
}

bool symlinkTargetInside(const std::vector<std::string>& linkComponents, const std::string& target)
{
    if (target.empty() || target[0] == '/' || target[0] == '\\' || isDrivePrefix(target) ||
        target.find('\0') != std::string::npos)
        return false;
    // Followed from the folder that holds the link. ".." only at the start: after a component
    // that may itself be a link, ".." would climb from wherever that link points.
    size_t depth = linkComponents.empty() ? 0 : linkComponents.size() - 1;
    // depth counts the folders above the link: a link at a/b/l starts at 2. So "../../x" passes,
    // while "../../../x" and "c/../x" fail.
    bool descended = false;
    for (const std::string& part : split(target)) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (depth == 0 || descended)
                return false;
            --depth;
        } else {
            descended = true;
        }
    }
    return true;
}

#pragma once

// Opening and creating files beneath the destination folder with openat2, so that neither
// "..", an absolute path nor any symbolic link (existing, planted or dangling) is followed.

#include <string>
#include <sys/types.h>
#include <vector>

// openat2 with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS; -1 with errno on failure.
int openBeneath(int folder, const char* path, int flags, mode_t mode);

// Opens (O_PATH) the folder made of the first count components beneath root, creating missing
// folders when create is set. Returns -1 with errno on failure.
int openFolderBeneath(int root, const std::vector<std::string>& components, size_t count,
                      bool create);

// Creates a new empty file with a unique hidden name in folder; fills name. -1 on failure.
int createTemporaryBeneath(int folder, std::string& name);

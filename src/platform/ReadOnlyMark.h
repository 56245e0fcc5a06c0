#pragma once

#include <sys/stat.h>

// A file marked read-only: no write permission for anyone. The tools and the picture
// converter leave such a file alone even when run by the superuser, who could write it, as
// the read-only mark does elsewhere.
inline bool isMarkedReadOnly(const struct stat& info)
{
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

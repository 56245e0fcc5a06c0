#pragma once

#include "IdList.h"

#include <QByteArray>

#include <vector>

// The block that carries several items of one folder between programs (clipboard, drag and
// drop), all integers 32-bit little-endian:
//   0          n, the number of items
//   4          offset of the parent's absolute list from the block's start
//   8 + 4 i    offset of item i's relative list (i = 0 .. n-1)
//   8 + 4 n    the parent's list (the empty list when there is none), then each item's list
// Blocks from outside are untrusted: every count, offset and id size is checked.

QByteArray BuildIdListArray(PCItemIDList parent, const std::vector<PCItemIDList>& items);

struct IdListArray
{
    IdListPtr parent;
    std::vector<IdListPtr> items;
};

// Reads a block; false (and nothing kept) when anything does not fit inside it.
bool ParseIdListArray(const QByteArray& block, IdListArray& out);

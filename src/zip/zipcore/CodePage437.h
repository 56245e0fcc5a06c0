#pragma once

#include <cstdint>
#include <string>

// Names written by DOS and Windows tools are in the OEM code page 437; this gives their UTF-8.
std::string cp437ToUtf8(const std::string& text);

// A stored name or comment in UTF-8: kept as it is when flagged UTF-8 or made on a host that
// writes its own code page; converted from code page 437 when made by DOS, OS/2 or old NTFS tools.
std::string storedTextToUtf8(const std::string& text, uint16_t madeBy, uint16_t flags);

#pragma once

#include <QString>

#include <cstdint>

// Result codes, flag sets and folder numbers of the namespace, with the values the controls
// compute with. Results follow the HRESULT convention: negative values are failures, and a
// comparison answers in the low 16 bits of a success code.

using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

// Failures of system calls carry errno in the low 16 bits under a facility of their own.
constexpr HRESULT HResultFromErrno(int error)
{
    return HRESULT(0x80FF0000u | (std::uint32_t(error) & 0xFFFFu));
}
// The errno inside a failure made by HResultFromErrno, else 0.
int ErrnoOfHResult(HRESULT hr);

// A comparison result as a success code, and back (the signed low 16 bits).
constexpr HRESULT ResultFromShort(int value)
{
    return HRESULT(std::uint16_t(std::int16_t(value)));
}
constexpr int ShortFromResult(HRESULT hr)
{
    return std::int16_t(std::uint16_t(hr & 0xFFFF));
}

// The system's text for a result code.
QString SysErrorMessage(HRESULT hr);

// Attributes of an item (GetAttributesOf).
namespace SFGAO {
constexpr std::uint32_t CANCOPY = 0x00000001;
constexpr std::uint32_t CANMOVE = 0x00000002;
constexpr std::uint32_t CANLINK = 0x00000004;
constexpr std::uint32_t CANRENAME = 0x00000010;
constexpr std::uint32_t CANDELETE = 0x00000020;
constexpr std::uint32_t HASPROPSHEET = 0x00000040;
constexpr std::uint32_t DROPTARGET = 0x00000100;
constexpr std::uint32_t LINK = 0x00010000;
constexpr std::uint32_t SHARE = 0x00020000;
constexpr std::uint32_t READONLY = 0x00040000;
constexpr std::uint32_t GHOSTED = 0x00080000;
constexpr std::uint32_t VALIDATE = 0x01000000;
constexpr std::uint32_t REMOVABLE = 0x02000000;
constexpr std::uint32_t FILESYSANCESTOR = 0x10000000;
constexpr std::uint32_t FOLDER = 0x20000000;
constexpr std::uint32_t FILESYSTEM = 0x40000000;
constexpr std::uint32_t HASSUBFOLDER = 0x80000000;
} // namespace SFGAO

// What EnumObjects lists.
namespace SHCONTF {
constexpr std::uint32_t FOLDERS = 0x20;
constexpr std::uint32_t NONFOLDERS = 0x40;
constexpr std::uint32_t INCLUDEHIDDEN = 0x80;
} // namespace SHCONTF

// Display name kinds (GetDisplayNameOf).
namespace SHGDN {
constexpr std::uint32_t NORMAL = 0x0000;
constexpr std::uint32_t INFOLDER = 0x0001;
constexpr std::uint32_t FORADDRESSBAR = 0x4000;
constexpr std::uint32_t FORPARSING = 0x8000;
} // namespace SHGDN

// What SHGetFileInfo fills.
namespace SHGFI {
constexpr std::uint32_t LARGEICON = 0x0000;
constexpr std::uint32_t SMALLICON = 0x0001;
constexpr std::uint32_t OPENICON = 0x0002;
constexpr std::uint32_t PIDL = 0x0008;
constexpr std::uint32_t DISPLAYNAME = 0x0200;
constexpr std::uint32_t TYPENAME = 0x0400;
constexpr std::uint32_t SYSICONINDEX = 0x4000;
} // namespace SHGFI

// Special folders.
namespace CSIDL {
constexpr int DESKTOP = 0;
constexpr int SENDTO = 9;
constexpr int BITBUCKET = 10;
constexpr int DRIVES = 17;
constexpr int NETWORK = 18;
} // namespace CSIDL

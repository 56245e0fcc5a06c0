/*
 * Turns result codes back into text: failures that carry an errno use strerror, a few known codes
 * get fixed messages, and any other code reads as an unspecified error.
 */
#include "ShellTypes.h"

#include <cstring>

int ErrnoOfHResult(HRESULT hr)
{
    // Only the facility used by HResultFromErrno yields an errno; HResultFromErrno(13) gives
    // 0x80FF000D, which reads back as 13.
    return (std::uint32_t(hr) & 0xFFFF0000u) == 0x80FF0000u ? int(hr & 0xFFFF) : 0;
}

QString SysErrorMessage(HRESULT hr)
{
    if (const int error = ErrnoOfHResult(hr))
        return QString::fromLocal8Bit(std::strerror(error));
    switch (hr) {
    case S_OK:
        return QStringLiteral("The operation completed successfully.");
    case E_NOTIMPL:
        return QStringLiteral("Not implemented.");
    case E_NOINTERFACE:
        return QStringLiteral("No such interface supported.");
    case E_OUTOFMEMORY:
        return QStringLiteral("Not enough memory is available to complete this operation.");
    case E_INVALIDARG:
        return QStringLiteral("The parameter is incorrect.");
    default:
        return QStringLiteral("Unspecified error");
    }
}

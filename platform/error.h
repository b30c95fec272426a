// The calling thread's last error, and words for it.
#pragma once

#include "windef.h"

// A layer call that says it sets the last error does so whenever it fails.
// Numbers are the system's errno values (ENOENT, EACCES, ENOSPC, EROFS, ...),
// or one of the layer's own numbers below, which lie above every errno.
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// The layer's own reasons.
constexpr DWORD ERROR_BAD_DESKTOP_ENTRY = 0x20000001; // broken or unusable
constexpr DWORD ERROR_NO_TERMINAL = 0x20000002;       // none installed
constexpr DWORD ERROR_NOT_REGULAR_FILE = 0x20000003;
constexpr DWORD ERROR_INVALID_NAME = 0x20000004; // a name the file cannot hold

constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// Copies the words for dwMessageId (at most nSize - 1 bytes and a
// terminator) into lpBuffer and returns their length; 0 for an unknown
// number. Only FORMAT_MESSAGE_FROM_SYSTEM is offered; the other arguments
// are not used.
DWORD FormatMessage(DWORD dwFlags, const void *lpSource, DWORD dwMessageId,
                    DWORD dwLanguageId, LPSTR lpBuffer, DWORD nSize,
                    void *Arguments);

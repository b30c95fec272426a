// The last error: one number per thread, as the system keeps it.
#include "error.h"

#include <algorithm>
#include <cstring>

namespace {
thread_local DWORD lastError = 0;

const char *OwnWords(DWORD id) {
  switch (id) {
  case ERROR_BAD_DESKTOP_ENTRY:
    return "The desktop entry is broken, or the program it names does not "
           "exist";
  case ERROR_NO_TERMINAL:
    return "No terminal emulator is installed to run this console program";
  case ERROR_NOT_REGULAR_FILE:
    return "Not a regular file";
  case ERROR_INVALID_NAME:
    return "The name cannot be stored in the file";
  default:
    return nullptr;
  }
}
} // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

DWORD FormatMessage(DWORD dwFlags, const void *, DWORD dwMessageId, DWORD,
                    LPSTR lpBuffer, DWORD nSize, void *) {
  if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || !lpBuffer || nSize == 0)
    return 0;
  const char *words = OwnWords(dwMessageId);
  char scratch[256];
  if (!words) {
    if (dwMessageId == 0 || dwMessageId > 4095)
      return 0;
    // The GNU strerror_r returns the words, in scratch or in a static table.
    words = strerror_r(static_cast<int>(dwMessageId), scratch, sizeof scratch);
  }
  DWORD n = std::min<DWORD>(static_cast<DWORD>(std::strlen(words)), nSize - 1);
  std::memcpy(lpBuffer, words, n);
  lpBuffer[n] = '\0';
  return n;
}

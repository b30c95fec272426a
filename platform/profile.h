// Private profile files: "[section]" and "key=value" text files, matched
// without regard to ASCII letter case. A bare file name lies in Pelmor's
// configuration folder ($XDG_CONFIG_HOME/pelmor, else ~/.config/pelmor).
#pragma once

#include "windef.h"

#include <string>

// Copies the key's value (or the default, with its trailing blanks dropped,
// when the file, section or key does not exist) into buffer: at most size - 1
// bytes and a terminator. Returns the number of bytes copied.
int GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszKey,
                            LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                            int cbReturnBuffer, LPCSTR lpszFile);

// Creates or replaces one key; a null key removes the whole section; a null
// value removes the key. Every write is one atomic replacement of the file,
// serialised between processes. Returns 0 when nothing could be written (the
// old file is then left as it was), non-zero otherwise.
BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszKey,
                               LPCSTR lpszString, LPCSTR lpszFile);

// Replaces every key of the section with the "key=value" strings of
// lpszKeys, each ended by a NUL, the list ended by a second NUL; the section
// is created at the end of the file when it does not exist. One atomic write:
// the file afterwards holds the old section or the new one, whole.
BOOL WritePrivateProfileSection(LPCSTR lpszSection, LPCSTR lpszKeys,
                                LPCSTR lpszFile);

// The path a profile file name stands for: a name with a '/' is used as it
// is, a bare name lies in the configuration folder.
std::string ProfileFilePath(LPCSTR lpszFile);

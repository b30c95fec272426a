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
// old file is then left as it was, and the last error says why), non-zero
// otherwise.
BOOL WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszKey,
                               LPCSTR lpszString, LPCSTR lpszFile);

// Replaces every key of the section with the "key=value" strings of
// lpszKeys, each ended by a NUL, the list ended by a second NUL; the section
// is created at the end of the file when it does not exist. One atomic write:
// the file afterwards holds the old section or the new one, whole.
BOOL WritePrivateProfileSection(LPCSTR lpszSection, LPCSTR lpszKeys,
                                LPCSTR lpszFile);

// The edit procedure of EditPrivateProfileSection. lpszKeys holds the
// section's key lines as the file holds them at this moment, read afresh:
// "key=value", name and value without their surrounding blanks and the value
// as GetPrivateProfileString returns it (one pair of matching quotes
// removed), each line ended by a NUL and the list by a second NUL (a lone NUL
// for a missing or empty section). The procedure returns TRUE with the
// section's new key lines in *lpNewKeys, in WritePrivateProfileSection's form
// (an empty list removes the section), or FALSE to leave the file alone.
// A line given back exactly as it was given keeps the file's line as it is
// (its spelling, blanks and quotes), so it reads back as it was given; other
// lines are written as they stand, so a value that must keep surrounding
// blanks or a pair of quotes is given back in double quotes. The procedure
// runs while the file is locked: it may read the file but must not write it.
using PROFILEEDITPROC = BOOL (*)(LPCSTR lpszKeys, std::string *lpNewKeys,
                                 LPARAM lParam);

// One read-change-write of a section, made while the file's write lock is
// held, so that an edit always applies to what is stored, never to a stale
// copy. Non-zero when the file holds the edit or the procedure asked for no
// change; 0 when the file could not be read or written: the last error then
// says why, one line on standard error says the same, and the file is as it
// was.
BOOL EditPrivateProfileSection(LPCSTR lpszSection, PROFILEEDITPROC lpfnEdit,
                               LPARAM lParam, LPCSTR lpszFile);

// The path a profile file name stands for: a name with a '/' is used as it
// is, a bare name lies in the configuration folder.
std::string ProfileFilePath(LPCSTR lpszFile);

// The program's resources as the layer finds them: tables that the program
// links in (resources/), looked up by number or by name without regard to
// letter case.
#pragma once

#include "windef.h"

#include <cstddef>

struct StringTableEntry {
  UINT id;
  const char *text;
};

// Defined by the program's resource module.
extern const StringTableEntry kProgramStrings[];
extern const std::size_t kProgramStringCount;

// An icon or bitmap: its kind and name ("icons/XDOS", "bitmaps/1200") and
// its picture in XPM.
struct ImageResource {
  const char *name;
  const char *const *xpm;
};

// Defined by the program's resource module.
extern const ImageResource kProgramImages[];
extern const std::size_t kProgramImageCount;

// The XPM of icon or bitmap NAME of KIND ("icons", "bitmaps"), the name in
// any letter case; null when there is none.
const char *const *FindImage(const char *kind, const char *name);

// Copies at most cchBufferMax - 1 bytes of string id and a terminator; the
// number of bytes copied, 0 when the string does not exist.
int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// String, icon and bitmap resources.
#include "resource.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

// Searches the table in order and copies the first entry with the id, cut to size - 1 bytes: a
// 5-byte text into a 4-byte buffer returns 3.
int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0)
    return 0;
  for (std::size_t i = 0; i < kProgramStringCount; ++i) {
    if (kProgramStrings[i].id != id)
      continue;
    int n = std::min<int>(std::strlen(kProgramStrings[i].text), size - 1);
    std::memcpy(buffer, kProgramStrings[i].text, n);
    buffer[n] = '\0';
    return n;
  }
  buffer[0] = '\0';
  return 0;
}

const char *const *FindImage(const char *kind, const char *name) {
  if (!kind || !name)
    return nullptr;
  std::size_t k = std::strlen(kind);
  for (std::size_t i = 0; i < kProgramImageCount; ++i) {
    const char *entry = kProgramImages[i].name;
    // The kind must match the entry's start exactly and be followed by '/'; only the part after
    // the '/' is compared without regard to letter case.
    if (std::strncmp(entry, kind, k) == 0 && entry[k] == '/' &&
        strcasecmp(entry + k + 1, name) == 0)
      return kProgramImages[i].xpm;
  }
  return nullptr;
}

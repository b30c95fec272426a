// String resources.
#include "resource.h"

#include <algorithm>
#include <cstring>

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

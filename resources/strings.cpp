// The string table: the file-type filters of the open-file dialog. The last
// character of each is its delimiter.
#include "resource.h"

const StringTableEntry kProgramStrings[] = {
    {177, "Programs|*.exe;*.com;*.bat;*.pif|All Files|*.*|"},
    {178, "All Files|*.*|"},
};
const std::size_t kProgramStringCount =
    sizeof(kProgramStrings) / sizeof(kProgramStrings[0]);

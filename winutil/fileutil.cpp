// File existence and the working directory, by way of OpenFile's search.
#include "winutil.h"

#include "fileio.h"

#include <string>
#include <unistd.h>

int Exist(LPCSTR szFile) {
  OFSTRUCT OfStruct;
  return OpenFile(szFile, &OfStruct, OF_EXIST) >= 0 ? 1 : 0;
}

int SetCwdFromFile(LPCSTR szFile) {
  OFSTRUCT OfStruct;
  if (OpenFile(szFile, &OfStruct, OF_EXIST) < 0)
    return 0;
  // OpenFile gives an absolute, normalised path, so everything before the
  // last '/' is the folder; a file directly in "/" leaves the empty text,
  // which stands for the root itself.
  std::string szDir = OfStruct.szPathName;
  szDir.erase(szDir.rfind('/'));
  if (szDir.empty())
    szDir = "/";
  // A folder we cannot enter is no reason to fail: the file was found, and
  // the callers go on in whatever directory is current.
  [[maybe_unused]] const int changed = chdir(szDir.c_str());
  return 1;
}

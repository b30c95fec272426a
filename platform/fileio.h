// Finding files: OpenFile in its existence-test mode.
#pragma once

#include "windef.h"

constexpr UINT OF_EXIST = 0x4000;
constexpr HFILE HFILE_ERROR = -1;

struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  BYTE reserved[4];
  char szPathName[MAX_PATH_BUF];
};

// With OF_EXIST: the file must exist, be a regular file and be readable; it is
// opened and closed at once. A name with a '/' is resolved against the working
// directory; a bare name is looked for in the working directory, then along
// $PATH. On success szPathName holds the absolute, normalised path (symbolic
// links kept) and the result is 0 or greater; otherwise HFILE_ERROR.
HFILE OpenFile(LPCSTR lpszFileName, OFSTRUCT *lpOpenBuff, UINT uStyle);

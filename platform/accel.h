// Accelerator tables: keys that become commands before any control sees them.
#pragma once

#include "msgloop.h"

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};

struct AcceleratorTable {
  const char *name;
  const ACCEL *entries;
  std::size_t count;
};

// Defined by the program's resource module.
extern const AcceleratorTable kProgramAccelerators[];
extern const std::size_t kProgramAcceleratorCount;

// The table of that name, found without regard to letter case; 0 when none.
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpszTableName);
// A character entry matches a WM_CHAR of exactly that character; a virtual
// key entry matches a WM_KEYDOWN (WM_SYSKEYDOWN with Alt) of that key with
// exactly its modifiers. A match sends WM_COMMAND with the entry's
// identifier (notification code 1) to hwnd and returns non-zero.
int TranslateAccelerator(HWND hwnd, HACCEL hAccTable, const MSG *lpMsg);

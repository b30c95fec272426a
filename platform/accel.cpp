// Accelerator tables, linked into the program as data.
#include "accel.h"

#include <strings.h>

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
  if (!name)
    return nullptr;
  for (std::size_t i = 0; i < kProgramAcceleratorCount; ++i)
    if (strcasecmp(kProgramAccelerators[i].name, name) == 0)
      return reinterpret_cast<HACCEL>(
          const_cast<AcceleratorTable *>(&kProgramAccelerators[i]));
  return nullptr;
}

static bool Matches(const ACCEL &a, const MSG *msg) {
  if (a.fVirt & FVIRTKEY) {
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
      return false;
    // A virtual-key entry asks for exactly its modifiers.
    bool shift = msg->lParam & KEY_SHIFT, ctrl = msg->lParam & KEY_CONTROL,
         alt = msg->lParam & KEY_ALT;
    return LOWORD(msg->wParam) == a.key && shift == bool(a.fVirt & FSHIFT) &&
           ctrl == bool(a.fVirt & FCONTROL) && alt == bool(a.fVirt & FALT);
  }
  // A character entry matches the typed character; with FALT only when Alt
  // was held (WM_SYSCHAR), without it only a plain WM_CHAR.
  UINT wanted = (a.fVirt & FALT) ? WM_SYSCHAR : WM_CHAR;
  return msg->message == wanted && msg->wParam == a.key;
}

int TranslateAccelerator(HWND hwnd, HACCEL hAccel, const MSG *msg) {
  auto *table = reinterpret_cast<const AcceleratorTable *>(hAccel);
  if (!table || !msg || !IsWindow(hwnd))
    return 0;
  for (std::size_t i = 0; i < table->count; ++i) {
    if (!Matches(table->entries[i], msg))
      continue;
    SendCommand(hwnd, table->entries[i].cmd, 1, nullptr);
    return 1;
  }
  return 0;
}

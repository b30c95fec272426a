// WM_COMMAND: built and taken apart only here.
#include "wnd.h"

void NotifyOwner(HWND control, UINT code) {
  SendCommand(GetParent(control), GetDlgCtrlID(control), code, control);
}

CommandParams MakeCommand(int id, UINT code, HWND sender) {
  // Only the sender handle's low 16 bits travel, so UnpackCommand gives back the same HWND only
  // for handles below 0x10000.
  auto handle = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(sender));
  // The id's low word goes in wParam; lParam holds the handle low and the code high, so handle
  // 0x12 with code 1 gives 0x00010012.
  return CommandParams{
      static_cast<WPARAM>(static_cast<WORD>(id)),
      static_cast<LPARAM>(MAKELONG(handle, static_cast<WORD>(code)))};
}

// This reverses MakeCommand's packing.
Command UnpackCommand(WPARAM wParam, LPARAM lParam) {
  return Command{
      static_cast<int>(LOWORD(wParam)),
      HIWORD(static_cast<std::uintptr_t>(lParam)),
      reinterpret_cast<HWND>(static_cast<std::uintptr_t>(LOWORD(lParam)))};
}

LRESULT SendCommand(HWND hwnd, int id, UINT code, HWND sender) {
  CommandParams p = MakeCommand(id, code, sender);
  return SendMessage(hwnd, WM_COMMAND, p.wParam, p.lParam);
}

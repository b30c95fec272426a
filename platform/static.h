// The static control ("static"): text, grey rectangles, frames and icons.
#pragma once

#include "window.h"

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_GRAYRECT = 0x0005;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_TYPEMASK = 0x001F;
// A text that does not fit is cut in the middle, before its last '/', so
// that the file name stays visible; the window text stays whole.
constexpr DWORD SS_PATHELLIPSIS = 0x8000;
constexpr DWORD SS_ELLIPSISMASK = 0xC000;

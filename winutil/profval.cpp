// Colours, integers and reals stored as decimal text in private profile
// files.
#include "winutil.h"

#include "profile.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <locale.h>

namespace {

// The program runs in the user's locale (Qt sets it up), where a German
// user's printf would write 0,1 and read "0.1" as 0. Profile files must read
// the same in every locale, so numbers are always formatted and parsed in the
// C locale; the switch is per thread and undone at the end of the scope.
class CNumericLocale {
public:
  CNumericLocale() {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (c_locale)
      previous_ = uselocale(c_locale);
  }
  ~CNumericLocale() {
    if (previous_)
      uselocale(previous_);
  }
  CNumericLocale(const CNumericLocale &) = delete;
  CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
  locale_t previous_ = locale_t{};
};

// Every value is at most this long; the readers ask the profile for at most
// one character less.
constexpr int kBufferSize = 255;

// The palette-relative form of a colour.
constexpr COLORREF kPaletteFlag = 0x02000000;

} // namespace

COLORREF GetPrivateProfileRGB(LPCSTR szSection, LPCSTR szEntry,
                              COLORREF Default, LPCSTR szFileName) {
  CNumericLocale c_locale;
  char szDefault[kBufferSize];
  char szBuffer[kBufferSize] = "";
  std::snprintf(szDefault, sizeof szDefault, "%d %d %d", GetRValue(Default),
                GetGValue(Default), GetBValue(Default));
  GetPrivateProfileString(szSection, szEntry, szDefault, szBuffer, kBufferSize,
                          szFileName);
  // The components are signed 16-bit numbers; components after the first
  // text that is not a number stay 0.
  int R = 0, G = 0, B = 0;
  std::sscanf(szBuffer, "%d%d%d", &R, &G, &B);
  const auto low8 = [](int v) {
    return static_cast<COLORREF>(static_cast<std::int16_t>(v) & 0xFF);
  };
  return kPaletteFlag + low8(R) + low8(G) * 0x100 + low8(B) * 0x10000;
}

int WritePrivateProfileRGB(LPCSTR szSection, LPCSTR szEntry, COLORREF Col,
                           LPCSTR szFileName) {
  CNumericLocale c_locale;
  char szBuffer[kBufferSize];
  std::snprintf(szBuffer, sizeof szBuffer, "%d %d %d", GetRValue(Col),
                GetGValue(Col), GetBValue(Col));
  return WritePrivateProfileString(szSection, szEntry, szBuffer, szFileName);
}

double GetPrivateProfileDbl(LPCSTR szSection, LPCSTR szEntry, double Default,
                            LPCSTR szFileName) {
  CNumericLocale c_locale;
  char szDefault[kBufferSize];
  char szBuffer[kBufferSize] = "";
  std::snprintf(szDefault, sizeof szDefault, "%lg", Default);
  GetPrivateProfileString(szSection, szEntry, szDefault, szBuffer, kBufferSize,
                          szFileName);
  double RetVal = 0;
  std::sscanf(szBuffer, "%lf", &RetVal);
  return RetVal;
}

int WritePrivateProfileInt(LPCSTR szSection, LPCSTR szEntry, int Val,
                           LPCSTR szFileName) {
  CNumericLocale c_locale;
  char szBuffer[kBufferSize];
  // The value is a signed 16-bit integer: 40000 is stored as -25536.
  std::snprintf(szBuffer, sizeof szBuffer, "%d",
                static_cast<int>(static_cast<std::int16_t>(Val)));
  return WritePrivateProfileString(szSection, szEntry, szBuffer, szFileName);
}

int WritePrivateProfileDbl(LPCSTR szSection, LPCSTR szEntry, double Val,
                           LPCSTR szFileName) {
  CNumericLocale c_locale;
  char szBuffer[kBufferSize];
  std::snprintf(szBuffer, sizeof szBuffer, "%lg", Val);
  return WritePrivateProfileString(szSection, szEntry, szBuffer, szFileName);
}

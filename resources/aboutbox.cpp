// The dialog template "ABOUTBOX": the program's name and version in one
// frame, three lines about it in another, and OK. It names no font of its
// own, so its units follow the system font.
#include "button.h"
#include "dialog.h"
#include "static.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr int kNoId = -1;

const DialogItemTemplate kAboutItems[] = {
    {"button", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 52, 70, 37,
     13},
    {"static", "pelmor", kChild | SS_ICON, kNoId, 10, 6, 16, 16},
    {"static", "Pelmor", kChild | WS_GROUP | SS_CENTER, kNoId, 54, 5, 34, 8},
    {"static", "Version " PELMOR_VERSION, kChild | WS_GROUP | SS_LEFT, kNoId,
     51, 13, 39, 8},
    {"static", "Opens files your way", kChild | WS_GROUP | SS_CENTER, kNoId, 16,
     31, 109, 8},
    {"static", "Free software, no warranty", kChild | WS_GROUP | SS_CENTER,
     kNoId, 13, 45, 115, 8},
    {"static", "The Pelmor team", kChild | WS_GROUP | SS_CENTER, kNoId, 35, 54,
     72, 8},
    {"static", "", kChild | SS_BLACKFRAME, kNoId, 9, 29, 124, 36},
    {"static", "", kChild | SS_BLACKFRAME, kNoId, 46, 3, 50, 21},
};

} // namespace

const DialogTemplate kProgramDialogs[] = {
    {"ABOUTBOX", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 18, 18,
     142, 88, "About", kAboutItems,
     sizeof(kAboutItems) / sizeof(kAboutItems[0])},
};
const std::size_t kProgramDialogCount =
    sizeof(kProgramDialogs) / sizeof(kProgramDialogs[0]);

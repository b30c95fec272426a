// The accelerator table "PELMOR": the underlined letters of the main window's
// buttons in both cases, Return for OK and Escape for Cancel; then the keys a
// user brings from other desktops: Alt with an underlined letter (with or
// without Shift), Delete and F1.
#include "accel.h"

namespace {

// Command identifiers of the main window.
enum : WORD {
  kOk = 1,
  kCancel = 2,
  kAdd = 104,
  kDelete = 105,
  kToTop = 110,
  kAbout = 111,
  kMinimize = 113,
  kBrowseDocument = 200,
  kBrowseProgram = 201,
  kHelp = 998,
};

const ACCEL kPelmor[] = {
    {0, 'd', kBrowseDocument},
    {0, 'D', kBrowseDocument},
    {0, 'g', kBrowseProgram},
    {0, 'G', kBrowseProgram},
    {0, 'a', kAdd},
    {0, 'A', kAdd},
    {0, 't', kDelete},
    {0, 'T', kDelete},
    {0, 'p', kToTop},
    {0, 'P', kToTop},
    {FVIRTKEY, VK_RETURN, kOk},
    {0, 'o', kOk},
    {0, 'O', kOk},
    {0, 'b', kAbout},
    {0, 'B', kAbout},
    {FVIRTKEY, VK_ESCAPE, kCancel},
    {0, 'c', kCancel},
    {0, 'C', kCancel},
    {0, 'h', kHelp},
    {0, 'H', kHelp},
    {0, 'm', kMinimize},
    {0, 'M', kMinimize},
    // Alt with a letter is a key press of its own (WM_SYSKEYDOWN), never a
    // typed character, so these are virtual-key entries. A virtual-key
    // entry asks for exactly its modifiers: Alt+Shift needs an entry too.
    {FVIRTKEY | FALT, 'D', kBrowseDocument},
    {FVIRTKEY | FALT | FSHIFT, 'D', kBrowseDocument},
    {FVIRTKEY | FALT, 'G', kBrowseProgram},
    {FVIRTKEY | FALT | FSHIFT, 'G', kBrowseProgram},
    {FVIRTKEY | FALT, 'A', kAdd},
    {FVIRTKEY | FALT | FSHIFT, 'A', kAdd},
    {FVIRTKEY | FALT, 'T', kDelete},
    {FVIRTKEY | FALT | FSHIFT, 'T', kDelete},
    {FVIRTKEY | FALT, 'P', kToTop},
    {FVIRTKEY | FALT | FSHIFT, 'P', kToTop},
    {FVIRTKEY | FALT, 'O', kOk},
    {FVIRTKEY | FALT | FSHIFT, 'O', kOk},
    {FVIRTKEY | FALT, 'B', kAbout},
    {FVIRTKEY | FALT | FSHIFT, 'B', kAbout},
    {FVIRTKEY | FALT, 'C', kCancel},
    {FVIRTKEY | FALT | FSHIFT, 'C', kCancel},
    {FVIRTKEY | FALT, 'H', kHelp},
    {FVIRTKEY | FALT | FSHIFT, 'H', kHelp},
    {FVIRTKEY | FALT, 'M', kMinimize},
    {FVIRTKEY | FALT | FSHIFT, 'M', kMinimize},
    {FVIRTKEY, VK_DELETE, kDelete},
    {FVIRTKEY, VK_F1, kHelp},
};

} // namespace

const AcceleratorTable kProgramAccelerators[] = {
    {"PELMOR", kPelmor, sizeof(kPelmor) / sizeof(kPelmor[0])},
};
const std::size_t kProgramAcceleratorCount =
    sizeof(kProgramAccelerators) / sizeof(kProgramAccelerators[0]);

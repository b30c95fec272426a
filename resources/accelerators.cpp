// The accelerator table "PELMOR": the underlined letters of the main window's
// buttons in both cases, Return for OK and Escape for Cancel. No entry asks
// for Shift, Ctrl or Alt.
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
};

} // namespace

const AcceleratorTable kProgramAccelerators[] = {
    {"PELMOR", kPelmor, sizeof(kPelmor) / sizeof(kPelmor[0])},
};
const std::size_t kProgramAcceleratorCount =
    sizeof(kProgramAccelerators) / sizeof(kProgramAccelerators[0]);

// The icons and bitmaps, compiled in as XPM: reading them needs no image
// reader, so starting never scans Qt's image format plugins.
#include "resource.h"

#include "bitmaps/1200.xpm"
#include "bitmaps/1201.xpm"
#include "bitmaps/3200.xpm"
#include "bitmaps/3201.xpm"
#include "icons/PELMOR.xpm"
#include "icons/XDOS.xpm"
#include "icons/XNOTFND.xpm"
#include "icons/XWIN.xpm"

const ImageResource kProgramImages[] = {
    {"icons/PELMOR", pelmor_icon}, {"icons/XDOS", xdos_icon},
    {"icons/XWIN", xwin_icon},     {"icons/XNOTFND", xnotfnd_icon},
    {"bitmaps/1200", bitmap_1200}, {"bitmaps/3200", bitmap_3200},
    {"bitmaps/1201", bitmap_1201}, {"bitmaps/3201", bitmap_3201},
};
const std::size_t kProgramImageCount =
    sizeof(kProgramImages) / sizeof(kProgramImages[0]);

// The open-file dialog over a window that is no window of the layer's own
// (another common dialog, such as the program chooser).
#pragma once

#include "commdlg.h"

class QWidget;

// GetOpenFileName with the dialog owned by parent instead of hwndOwner.
BOOL GetOpenFileNameOver(LPOPENFILENAME lpofn, QWidget *parent);

// Everything of the window layer that Pelmor's modules use, in one include.
#pragma once

#include "button.h"
#include "cursor.h"
#include "fileio.h"
#include "icons.h"
#include "listbox.h"
#include "metrics.h"
#include "process.h"
#include "resource.h"
#include "profile.h"
#include "static.h"
#include "window.h"
#include "windef.h"

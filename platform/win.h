// Everything of the window layer that Pelmor's modules use, in one include.
#pragma once

#include "accel.h"
#include "button.h"
#include "cursor.h"
#include "fileio.h"
#include "icons.h"
#include "listbox.h"
#include "metrics.h"
#include "msgloop.h"
#include "process.h"
#include "profile.h"
#include "resource.h"
#include "static.h"
#include "windef.h"
#include "window.h"

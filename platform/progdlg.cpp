// Placeholder until the program chooser lands.
#include "progdlg.h"

BOOL ChooseProgram(CHOOSEPROGRAM *) { return FALSE; }

// Hooks into ExtractIcon for testing it; Pelmor's own code never calls these.
#pragma once

// How many times this process has indexed the desktop entries that start
// executables: 0 before the first lookup that needs the index, 1 after.
int ExtractIconIndexBuilds();

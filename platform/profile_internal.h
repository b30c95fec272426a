// Hooks into the profile store for measuring it; Pelmor's own code never
// calls these.
#pragma once

// Forgets every parsed profile, so that the next read of any file parses it
// again from disk.
void ProfileCacheDrop();

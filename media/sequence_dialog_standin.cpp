// The sequence confirmation dialog while the GUI has no palettes: it answers
// as a user who declines. The GUI's dialog replaces this file.
#include "zt_media.h"

int SequenceCheckDialogZT(ZTClip *, char **) { return 0; }

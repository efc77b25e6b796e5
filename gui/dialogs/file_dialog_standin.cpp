// The file dialog while the GUI has no dialog palettes: it answers as a user
// who cancels. The GUI's file dialogs replace this file.
#include "foundation/tag_args.h"
#include "zt_gui.h"

char *AskFileNameZT(TagItem *) { return nullptr; }

char *AskFileNameZT(ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, AskFileNameZT(zt_tags)); }

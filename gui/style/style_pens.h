// The shared brushes of the style pens, made when the user interface starts.
#ifndef ZT_GUI_STYLE_PENS_H
#define ZT_GUI_STYLE_PENS_H

namespace zt::style {

// True for the pens (1 to 17) that keep a shared brush.
bool hasSharedBrush(unsigned pen);
// Makes the shared brushes from the current pen colours (any old ones are deleted first).
void makeBrushes();
void deleteBrushes();

}  // namespace zt::style

#endif

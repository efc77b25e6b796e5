// The sample clip ztview shows when it is given none: an animated test picture
// with alpha, written through the frame-file module into the user's cache folder.
#ifndef ZTVIEW_SAMPLE_CLIP_H
#define ZTVIEW_SAMPLE_CLIP_H

#include <ztlib.h>

#include <string>

namespace ztview {

constexpr long SampleWidth = 320;
constexpr long SampleHeight = 240;
constexpr long SampleFrames = 48;
constexpr double SampleRate = 24.0;

// $XDG_CACHE_HOME/ztlib/, else ~/.cache/ztlib/; empty when neither can be named.
std::string cacheFolder();

// Draws frame `frame` of the test picture into a 32-bit bitmap of any size:
// colour bars, a translucent disc moving across, the frame number as eight
// bit squares and an alpha ramp along the bottom.
void drawSamplePicture(ZTBitmap *bitmap, long frame);

// The path of the sample clip, made first when it is missing. Empty, with the
// reason in *error, when it cannot be written. Needs the format modules.
std::string sampleClip(std::string *error);

}  // namespace ztview

#endif

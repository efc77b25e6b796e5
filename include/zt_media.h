// Media clips: time values and timecode, sequence naming, clips and format
// modules, frame I/O, pulldown and alpha, footage presets.
//
// Threads: clips and everything here belong to the main thread, except the
// pure text conversions (timecode, sequence names), which are safe anywhere on
// caller-owned buffers.
#ifndef ZT_MEDIA_H
#define ZT_MEDIA_H

#include "zt_audio.h"
#include "zt_foundation.h"
#include "zt_imaging.h"

// ---------------------------------------------------------------------------
// Time values and timecode

// A time as a count and the rate at which it advances: value / rate seconds
// (0 seconds for a rate of exactly 0). Clip times count frames.
struct ZTTimeValue {
    double value;
    double rate;
};

// How a time is shown as text.
enum ZTTimeUnits : int32_t {
    ZTUnitsDefault = 0,       // as timecode
    ZTUnitsTimecode = 1,      // HH:MM:SS:FF, ";" separators under drop frame
    ZTUnitsFrames = 2,        // frame count from 0
    ZTUnitsFrameNumbers = 3,  // frame number from 1 (from 0 with zeroBased)
};

// Writes the text form of `time` into `text`: timecode needs 12 bytes, frame
// counts 12 bytes too. A negative count or a rate below one frame per second
// shows as --:--:--:--, frame counts at such a rate as "-". Any thread.
ZT_API void TimecodeToStringZT(char *text, ZTTimeValue *time, ZTTimeUnits units, int zeroBased);
// Parses timecode or a frame count at `rate` into a frame count (clamped to
// 32 bits). Fields are read from the right: frames, seconds, minutes, hours.
// Frame numbers (units 3) count from 1 unless zeroBased. Any thread.
ZT_API long StringToTimecodeZT(char *text, double rate, ZTTimeUnits units, int zeroBased);

// ---------------------------------------------------------------------------
// Clips (the fields the whole media layer shares; modules fill them at open)

struct ZTFormatDesc;    // a format module
struct ZTOptionsBlock;  // a module-owned option data block
struct ZTPlugin;

// One row of a caller's table of file types; a row whose description is null ends it.
struct ZTFileTypeDescriptor {
    const char *description;  // filter name shown by the file dialogs
    const char *extension;    // three lower-case letters, without the dot
    uint32_t typeCode;        // four-character code
};

// An open or new clip. Field order is fixed: modules read the record directly.
struct ZTClip {
    ZTFormatDesc *format;
    ZTOptionsBlock *options;
    ZTOptionsBlock *audioOptions;
    void *moduleData;
    char *fileSpec;             // for a sequence the template path
    uint32_t clipId;
    int32_t width, height;
    int32_t depth;
    int32_t frameCount;         // frames as presented
    int32_t sourceFrames;       // frames stored in the file or sequence
    double frameRate;
    double fileRate;
    double openRate;
    ZTTimeValue startTime;      // the time of frame 0
    uint32_t flags;
    uint32_t contents;          // 1 pictures, 2 sound
    uint32_t createFlags;
    int32_t streamIndex;
    int32_t proxyWidth, proxyHeight;
    int32_t proxyMode;
    int32_t alphaMode;
    int32_t fieldOrder;
    int32_t pulldown;           // 0 none, 1 to 5 the cadence phase
    int32_t alphaInvert;
    int32_t alphaPremultiplied;
    ZTFloatRGB matteColour;
    double pixelAspect;
    uint32_t fillColour;
    uint32_t gbufferChannels;
    uint32_t frameDataKinds;
    ZTAudioFormat audioFormat;
    List streams;
    int32_t runCapacity, runCount;
    int32_t lastTempFrame;
    int32_t *runs;              // pairs of start and count
    int32_t seqFirst;           // number of the file of frame 0
    int32_t seqStep;            // number step between frames, 1 by default
    int32_t *seqNumbers;        // file numbers, one per source frame, ascending; null for 0, 1, 2...
    int32_t lastFrame;
    int32_t *frameSkip;
    ZTBitmap *fieldCache;
};

// Tags of sequence discovery (shared with clip opening).
enum : unsigned long {
    ZTOC_NoSequenceDialog = 8192,  // presence: accept the discovered sequence unasked
    ZTOC_SingleFrame = 8193,       // presence: the clip is the opened file alone
};

// The first registered module whose probe accepts the file; null with error 14
// when none does. Main thread.
ZT_API ZTFormatDesc *GetFormatModuleZT(char *path);
// What the module can read (capability bits); 0 for null. Main thread.
ZT_API unsigned long GetImportPropertiesZT(ZTFormatDesc *module);

// ---------------------------------------------------------------------------
// Image sequence naming. A template holds one group "[", "#"..., "]" standing
// for the frame number digits: frame[####].tga.

// 1 when the name holds a template group.
ZT_API int IsSequenceZT(char *name);
// The digit count of the first template group; 0 when there is none.
ZT_API int SequenceDigitsZT(char *name);
// Removes the first template group in place; 1 when removed, else 0.
ZT_API int RemoveSequenceNumberingZT(char *name);
// Replaces the longest (first among equals) digit run of a plain name by a
// template group of the same length, in place (the name grows by 2). 0 without digits.
ZT_API int FileNameToSequenceNameZT(char *name);
// The value of the longest digit run; 0 without digits.
ZT_API long NameToSequenceNumberZT(const char *name);
// Puts `number` into the template group (the `dropDigits` rightmost "#" are
// removed, the rest zero-padded); a name without group gets five digits before
// a short extension. 0 when the number does not fit (the buffer is then unusable).
ZT_API int SequenceNumberToNameZT(char *name, long number, long dropDigits);
// Turns the template into the name of an existing file for `number`, trying
// every padding width; 1 when found, else 0 with `name` unchanged. Main thread.
ZT_API int SequenceNumberToNameValidateZT(char *name, long number);
// Compares two names ignoring case and the length of "#" runs after a shared
// "["; 0 when they name the same sequence.
ZT_API int SequenceCmpZT(const char *a, const char *b);
// 1 when at least one of the frames (numbers, or 0 .. count - 1 when null)
// exists; warns (message 503015) when some are missing. Main thread.
ZT_API int IsSequenceValidZT(char *name, long *numbers, long count);
// 1 when every one of the frames exists, else 0. Main thread.
ZT_API int IsSequenceDataValidZT(char *name, long *numbers, long count);
// Writes the path of the file of source frame `frame` (seqStep x frame +
// seqFirst) of a sequence clip; the result of SequenceNumberToNameZT.
ZT_API int FrameNumberToNameZT(char *out, long frame, ZTClip *clip);
// The cadence step and the video frame number of film frame `frame` under the
// clip's pulldown phase. Always 1.
ZT_API int FrameNumberToSequenceNumberZT(long *phase, long *number, long frame, int first,
                                         ZTClip *clip);
// Discovers the frames of the sequence the clip's file belongs to and asks the
// user to confirm them (unless ZTOC_NoSequenceDialog). 1 on success; 0 when out
// of memory (error 1) or cancelled (error 18). Main thread.
ZT_API int SequenceCheckZT(ZTClip *clip, TagItem *tags);
ZT_API int SequenceCheckZT(ZTClip *clip, unsigned long tag1, ...);
// The confirmation dialog of sequence discovery: whole sequence or the opened
// file alone, frame range and file rate. `openedSpec` is the opened file's
// spec; the dialog may take it over (and clears the place). 1 confirmed, 0
// cancelled. Main thread.
ZT_API int SequenceCheckDialogZT(ZTClip *clip, char **openedSpec);

#endif

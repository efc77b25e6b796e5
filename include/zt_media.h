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
// counts 12 bytes too. A negative count, a rate of 0 or less, or a rate that
// rounds to 0 frames per second (below 0.5) shows as --:--:--:--; frame counts
// at a rate of 0 or less as "-". Any thread.
ZT_API void TimecodeToStringZT(char *text, ZTTimeValue *time, ZTTimeUnits units, int zeroBased);
// Parses timecode or a frame count at `rate` into a frame count (clamped to
// 32 bits). Fields are read from the right: frames, seconds, minutes, hours.
// Frame numbers (units 3) count from 1 unless zeroBased. Any thread.
ZT_API long StringToTimecodeZT(const char *text, double rate, ZTTimeUnits units, int zeroBased);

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
ZT_API ZTFormatDesc *GetFormatModuleZT(const char *path);
// What the module can read (capability bits); 0 for null. Main thread.
ZT_API unsigned long GetImportPropertiesZT(ZTFormatDesc *module);

// ---------------------------------------------------------------------------
// Image sequence naming. A template holds one group "[", "#"..., "]" standing
// for the frame number digits: frame[####].tga.

// 1 when the name holds a template group.
ZT_API int IsSequenceZT(const char *name);
// Writes the template of a pattern as users type it elsewhere into `out`
// (`size` bytes): a template stays, "name%04d.ext" and "name%4d.ext" get a group
// of that many digits, one run of bare "#" gets four digits per "#"
// ("frame.#.png" is frame.[####].png). 0 when the name is no such pattern, is
// ambiguous (two "%" or "#" runs) or does not fit; a plain name is no pattern.
ZT_API int SequencePatternToTemplateZT(const char *pattern, char *out, unsigned long size);
// The digit count of the first template group; 0 when there is none.
ZT_API int SequenceDigitsZT(const char *name);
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
ZT_API int IsSequenceValidZT(const char *name, long *numbers, long count);
// 1 when every one of the frames exists, else 0. Main thread.
ZT_API int IsSequenceDataValidZT(const char *name, long *numbers, long count);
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
ZT_API int SequenceCheckZT(ZTClip *clip, ZTTagArg tag1, ...);
// The confirmation dialog of sequence discovery: whole sequence or the opened
// file alone, frame range and file rate. `openedSpec` is the opened file's
// spec; the dialog may take it over (and clears the place). 1 confirmed, 0
// cancelled. Main thread.
ZT_API int SequenceCheckDialogZT(ZTClip *clip, char **openedSpec);

// ---------------------------------------------------------------------------
// Format modules and the clip layer. Clips, modules and everything below belong
// to the main thread.

struct ZTDrawInfo;
struct ZTGBufferArray;

// A module-owned option data block: one allocation holding the pointer to its
// data and the data's size, with the data itself right behind them.
struct ZTOptionsBlock {
    void *data;     // points just behind this record
    uint32_t size;  // bytes of data
    uint32_t reserved;
};

// A point of a frame in pixels.
struct ZTFramePosition {
    int32_t x, y;
};

// One alternative a file holds (a track, a layer), in a clip's `streams`. The
// clip layer reads width, height and depth; the other words are the module's.
struct ZTStreamNode {
    Node node;  // name: the stream's name
    uint32_t moduleWord0;
    uint32_t moduleWord1;
    int32_t width;
    int32_t height;
    int32_t depth;
    uint32_t moduleWords[11];
};

// Where registering a module library prints its progress line; a null record
// or drawing context prints nothing.
struct ZTScanDesc {
    ZTDrawInfo *drawInfo;
    int32_t x, y, width, height;
};

// Capability bits of importProperties and exportProperties.
enum : unsigned long {
    ZTFP_Alpha = 1,           // handles an alpha channel
    ZTFP_OneFile = 2,         // one file holds all frames; without it one file per frame
    ZTFP_Read = 4,
    ZTFP_Write = 8,           // writes pictures
    ZTFP_PlacesFrames = 16,   // readFrame places and scales the frame itself
    ZTFP_Default = 64,        // the default format of new clips
    ZTFP_InMemory = 128,      // frames are held in memory, there is no file
    ZTFP_ReadSound = 256,
    ZTFP_WriteSound = 512,
    ZTFP_ModuleDefined = 1024, // meaning set by the module, for applications
};

// The operation slots of a format module (an empty slot: not supported).
typedef int (*ZTFormatOpen)(ZTClip *clip, TagItem *tags);
typedef void (*ZTFormatClose)(ZTClip *clip);
typedef int (*ZTFormatCreate)(ZTClip *clip, unsigned long createFlags);
typedef int (*ZTFormatIO)(ZTClip *clip, int writing);
typedef int (*ZTFormatReadFrame)(ZTClip *clip, ZTBitmap *bitmap, long frameIndex,
                                 ZTFramePosition *offset, long width, long height, long streamIndex);
typedef int (*ZTFormatWriteFrame)(ZTClip *clip, ZTBitmap *bitmap, long frameIndex, ZTRectT<long> *region);
typedef int (*ZTFormatReadGBuffers)(ZTClip *clip, long frameIndex, unsigned long mask,
                                    ZTGBufferArray *gbuffers, long streamIndex);
typedef void (*ZTFormatDialog)(ZTClip *clip);
typedef int (*ZTFormatProbe)(ZTFormatDesc *format, const char *path, unsigned long creator,
                             unsigned long type, unsigned long extensionWord);
typedef unsigned long (*ZTFormatImportProperties)(ZTFormatDesc *format);
typedef unsigned long (*ZTFormatExportProperties)(ZTFormatDesc *format, ZTClip *clip);
typedef int (*ZTFormatReadFrameData)(ZTClip *clip, long frameIndex, unsigned long kind, void *buffer,
                                     long size);
typedef void (*ZTFormatCleanUp)(void);
typedef int (*ZTFormatReadAudio)(ZTClip *clip, void *samples, long firstSample, long sampleCount);
typedef int (*ZTFormatWriteAudio)(ZTClip *clip, void *samples, long sampleCount);
typedef void (*ZTFormatConvertOptions)(ZTClip *clip);

// A format module, in the environment's format list from registration to
// clean-up. Module libraries fill it in place: field order is fixed.
struct ZTFormatDesc {
    Node node;                   // name: the module's display name
    ZTPlugin *plugin;            // library holding the module; null when built in
    ZTOptionsBlock *defaultOptions;  // last options chosen in the dialog; new clips start from them
    uint32_t unused[2];
    int32_t maxWidth, maxHeight;
    uint32_t fileType, fileCreator;  // codes given to the files the module writes
    int32_t typeCount;
    uint32_t *types;             // typeCount pairs (type, creator); "    " matches anything
    int32_t filterTypeCount;
    uint32_t *filterTypes;
    int32_t extCount;
    uint32_t *extensions;        // extension words (see ExtensionWordZT)
    int32_t filterExtCount;
    uint32_t *filterExtensions;
    uint32_t imageModes;
    uint32_t cachedImport;
    uint32_t properties;
    void **environment;          // module libraries: the cell holding the environment pointer

    ZTFormatOpen open;
    ZTFormatClose close;
    ZTFormatCreate create;
    ZTFormatIO beginIO;
    ZTFormatIO endIO;
    ZTFormatReadFrame readFrame;
    ZTFormatWriteFrame writeFrame;
    ZTFormatReadGBuffers readGBuffers;
    ZTFormatDialog optionsDialog;
    ZTFormatDialog audioOptionsDialog;
    void *slot11;                // not called by the clip layer
    ZTFormatProbe probe;
    ZTFormatImportProperties importProperties;
    ZTFormatExportProperties exportProperties;
    ZTFormatReadFrameData readFrameData;
    ZTFormatCleanUp cleanUp;
    ZTFormatReadAudio readAudio;
    ZTFormatWriteAudio writeAudio;
    ZTFormatConvertOptions convertOptions;
};

// State bits of ZTClip::flags.
enum : uint32_t {
    ZTCF_Created = 1,        // created for writing
    ZTCF_Averaged = 2,       // read frames averaged over the duration
    ZTCF_AlphaSettled = 4,   // the alpha interpretation is settled
    ZTCF_Open = 8,
    ZTCF_InIO = 16,          // inside BeginClipIOZT / EndClipIOZT
    ZTCF_FramePerFile = 32,  // write per-frame files even for a one-frame clip
};

// Alpha interpretation (ZTClip::alphaMode).
enum : int32_t {
    ZTAlphaOpaque = 0,     // every pixel is opaque
    ZTAlphaLuminance = 1,  // the picture's brightness is the alpha
    ZTAlphaStored = 2,     // the stored alpha channel
};

// Clip option tags of SetClipOptionsZT.
enum : unsigned long {
    ZTCO_FrameRate = 4096,          // double*: frameRate; on a clip to be written, also the stored rate
    ZTCO_FieldOrder = 4097,         // long
    ZTCO_PullDown = 4098,           // long: the phase; rates and frame count follow
    ZTCO_AlphaMode = 4099,          // long
    ZTCO_AlphaInvert = 4100,        // long
    ZTCO_AlphaPremultiplied = 4101, // long
    ZTCO_MatteColour = 4102,        // ZTFloatRGB*, copied
    ZTCO_PixelAspect = 4103,        // double*
    ZTCO_Width = 4104,              // long: frame width, reduced by the proxy mode
    ZTCO_Height = 4105,             // long: frame height, reduced by the proxy mode
    ZTCO_Extension = 4106,          // char*: choose the module by this extension
};

// Further tags of OpenClipZT (beside ZTOC_NoSequenceDialog and ZTOC_SingleFrame).
enum : unsigned long {
    ZTOC_FileRate = 8194,     // double*: rate to assume before the module speaks (30.0)
    ZTOC_Clip = 8195,         // ZTClip*: with ZTOC_Stream, open another stream of this clip
    ZTOC_Stream = 8196,       // long: 1-based stream number
    ZTOC_NoAlphaGuess = 8197, // presence: 32-bit clips get alpha mode 2, others 0, unguessed
    ZTOC_Extension = 8198,    // char*: use these characters as the file's extension
};

// Tags of GetFrameZT, AddFrameZT and ModifyFrameZT. Tag data are unsigned long.
enum : unsigned long {
    ZTFR_Position = 3840,     // ZTFramePosition*: point of the scaled frame at the bitmap's corner
    ZTFR_Width = 3841,        // long: width the whole frame is scaled to
    ZTFR_Height = 3842,       // long: height the whole frame is scaled to
    ZTFR_Region = 3844,       // ZTRectT<long>*: part of the bitmap to write
    ZTFR_CopyTo = 3845,       // ZTBitmap*: copy the frame into it instead of writing
    ZTFR_Writer = 3846,       // ZTFrameWriter: called instead of the module's writer
    ZTFR_FirstFrame = 16384,  // long: number of the first film frame of a pulldown write (0)
    ZTFR_LastFrame = 16385,   // long: number of the last film frame (frameCount)
    ZTFR_FrameStep = 16386,   // long: the frame index is divided by it (0 counts as 1)
    ZTFR_UserValue = 16387,   // for the writer; nonzero keeps existing non-empty frame files
};

// A replacement writer for ZTFR_Writer: nonzero on success.
typedef int (*ZTFrameWriter)(ZTClip *clip, ZTBitmap *bitmap, long frameIndex, ZTRectT<long> *region,
                             unsigned long userValue);

// The extension word of a file name: the first three characters after its
// last ".", lower-cased, as (c1 << 24) | (c2 << 16) | (c3 << 8); 0 without one.
ZT_API unsigned long ExtensionWordZT(const char *path);

// Registers the built-in modules: AVI, QuickTime (when present), film, frame
// file, picture, memory, where each exists. Modules that cannot be registered
// are left out. Main thread.
ZT_API void InitFormatModulesZT(ZTScanDesc *scan);
// The same, then the module libraries and image plug-ins of the "Plugins" folder.
ZT_API void InitAllFormatModulesZT(ZTScanDesc *scan);
// The scan's callback for every file below "Plugins": registers module
// libraries (type "IFM ") and image plug-ins (types "8BI " and the like) it
// finds; `scan` is the scan's own context. Always 1.
ZT_API int FormatModule_CheckFile(char *path, unsigned long type, long scan, int *stop);
// What the clip's module can write for it; 0 for a null clip or module.
ZT_API unsigned long GetExportPropertiesZT(ZTClip *clip);
// The first row whose type code is the file's or whose extension is the file's
// (ignoring case); null when none is.
ZT_API ZTFileTypeDescriptor *FindFileTypeDescZT(ZTFileTypeDescriptor *table, const char *path);

// A new clip with the default settings and the default module; null (error 1)
// when out of memory.
ZT_API ZTClip *NewClipZT(void);
// Copies the clip's settings, module, options, file spec, streams, run list and
// sequence numbering into `target` (freed first; null: a new clip). Module
// state, clip id and field cache are not copied. Null when out of memory
// (error 1). The target must not be the source.
ZT_API ZTClip *CloneClipZT(ZTClip *source, ZTClip *target);
// Deletes the clip's scratch frames and frees it, closing it first when it is
// still open. Null is ignored.
ZT_API void FreeClipZT(ZTClip *clip);
// Prepares the clip's file for writing through its module (chosen by the file's
// extension, else the default module). 0 on failure: error 17, or 18 when the
// user cancelled the module's dialog.
ZT_API int CreateClipZT(ZTClip *clip, unsigned long createFlags);
// Applies the ZTCO_ tags. Returns 1; 0 for a null clip.
ZT_API int SetClipOptionsZT(ZTClip *clip, TagItem *tags);
ZT_API int SetClipOptionsZT(ZTClip *clip, ZTTagArg tag1, ...);
// Lets the user change the clip's (audio) options in the module's dialog; the
// choice becomes the module's default for new clips. Does nothing without a dialog.
ZT_API void ClipOptionsZT(ZTClip *clip);
ZT_API void ClipAudioOptionsZT(ZTClip *clip);
// Converts the byte order of options read from a file of the other byte order
// through the module; without that operation drops blocks larger than one byte.
ZT_API void ClipConvertEndianOptionsZT(ZTClip *clip);
// Writes base, "[#####]" for a module with one file per frame, and the module's
// first extension into `out` (room for base + 12). `out` is empty without a clip or module.
ZT_API void MakeDefaultClipNameZT(ZTClip *clip, const char *base, char *out);
// Sets the folder in which the "ZTScratch/" folder of modified frames is kept
// (a copy is kept; null goes back to the application's folder).
ZT_API void SetScratchDirZT(const char *spec);
// The path of a scratch file of the clip (number below 0: "ZTScratch/" is made
// when missing), in the environment's second text buffer until the next call;
// null for a number that is not negative or beyond -999999.
ZT_API char *Make_TempName(unsigned long clipId, long number, int audio);

// Opens a file as a new clip (ZTOC_ tags, also handed to the module). Null on
// failure: error 1 out of memory, 11 no such file, 14 no module recognises it,
// 17 the module failed, 18 the user cancelled the sequence dialog.
ZT_API ZTClip *OpenClipZT(const char *path, TagItem *tags);
ZT_API ZTClip *OpenClipZT(const char *path, ZTTagArg tag1, ...);
// Reopens a closed clip keeping all its settings; 1 when open (also when it
// already was), 0 on failure (error 17 unless the module set another).
ZT_API int OpenClipZT(ZTClip *clip, TagItem *tags);
ZT_API int OpenClipZT(ZTClip *clip, ZTTagArg tag1, ...);
// Closes the clip's file; settings and run list stay. Null is ignored.
ZT_API void CloseClipZT(ZTClip *clip);
// Brackets frame transfers (the tags are not used). 0 for a null clip, or
// error 17 when the module refuses.
ZT_API int BeginClipIOZT(ZTClip *clip, TagItem *tags);
ZT_API int BeginClipIOZT(ZTClip *clip, ZTTagArg tag1, ...);
ZT_API int EndClipIOZT(ZTClip *clip, TagItem *tags);
ZT_API int EndClipIOZT(ZTClip *clip, ZTTagArg tag1, ...);
// Reads the frame at `time` (null: frame 0) over `duration` (null: one frame)
// into a 32-bit bitmap, placed and scaled by the ZTFR_ tags, with fields,
// pulldown and alpha applied. 1 on success and for frames outside the clip or
// bitmap or not yet written (filled with the fill colour); 0 outside a transfer
// bracket, or with error 17 when the module or file failed (bitmap filled).
ZT_API int GetFrameZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration,
                      TagItem *tags);
ZT_API int GetFrameZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration,
                      ZTTagArg tag1, ...);
// Writes the frame at `time` (through the pulldown cadence when the clip has
// one). 0 without a module that writes, or when the writer fails.
ZT_API int AddFrameZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration,
                      TagItem *tags);
ZT_API int AddFrameZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration,
                      ZTTagArg tag1, ...);
// The same operation as AddFrameZT.
ZT_API int PullDownClipZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration,
                          TagItem *tags);
ZT_API int PullDownClipZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration,
                          ZTTagArg tag1, ...);
// Replaces the presented frame at `time` by the bitmap, kept as a scratch frame
// (the source files are not touched). 0 when the scratch file cannot be made.
ZT_API int ModifyFrameZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration,
                         TagItem *tags);
ZT_API int ModifyFrameZT(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, ZTTimeValue *duration,
                         ZTTagArg tag1, ...);
// Inserts an empty frame (read as the fill colour until modified) before or
// after the frame at `time`, or deletes that frame. 0 for a time outside the
// clip or when out of memory (error 1).
ZT_API int InsertFrameBeforeZT(ZTClip *clip, ZTTimeValue *time);
ZT_API int InsertFrameAfterZT(ZTClip *clip, ZTTimeValue *time);
ZT_API int DeleteFrameZT(ZTClip *clip, ZTTimeValue *time);
// Per-frame data of one kind (a bit of frameDataKinds) from the module; 0 when
// the clip, kind, module or frame cannot deliver it.
ZT_API int GetFrameDataZT(ZTClip *clip, ZTTimeValue *time, unsigned long kind, void *buffer, long size);

// Turns a straight-alpha 32-bit picture into the clip's stored form (for
// writing): matte as grey, opaque, inverted or premultiplied alpha. The whole
// source is converted into a target of at least its size; `rect` is not used.
ZT_API void InterpretAlphaZT(ZTClip *clip, ZTBitmap *source, ZTBitmap *target, ZTRectT<long> *rect);
// The same into a 16, 24 or 32-bit native bitmap.
ZT_API void InterpretAlphaZT(ZTClip *clip, ZTBitmap *source, ZTNativeBitmap *target,
                             ZTRectT<long> *rect);
// Sets and settles the clip's alpha options from a frame read with the stored
// alpha; always 1.
ZT_API int GuessAlphaZT(ZTClip *clip, ZTBitmap *frame);
// The same from the clip's frame 0 (opened and bracketed as needed); 0 when
// the frame cannot be read or memory runs out.
ZT_API int GuessAlphaZT(ZTClip *clip);
// Detects 3:2 pulldown and the field order from the clip's combing; 1 and the
// options set when found, 0 otherwise (settings as they were).
ZT_API int GuessPullDownZT(ZTClip *clip);


// ---------------------------------------------------------------------------
// Footage presets: the standard frame sizes with their rate, pixel aspect and
// field order. Constant data; any thread.

// Field dominance, as the fieldOrder field of ZTClip.
enum FieldOrder : int32_t {
    FieldOrderNone = 0,  // whole frames
    FieldOrderEven = 1,  // rows 0, 2, 4... are the first field
    FieldOrderOdd = 2,
};

struct ZTOutputDefaults {
    uint32_t name;        // string id of the display name
    uint32_t id;
    int32_t width, height;
    double pixelAspect;
    double frameRate;
    FieldOrder fieldOrder;
};

// The preset for a frame size (exact, or within 3 % from 1024 pixels wide);
// only the non-null outputs are written, `name` with room for the display
// name. 1 when one matched; 0 with the outputs of the last preset otherwise.
ZT_API int FindFootagePresetsZT(long width, long height, unsigned long *id, char *name, double *frameRate,
                                double *pixelAspect, FieldOrder *fieldOrder);
// The first preset with this id, owned by the table; null when none.
ZT_API ZTOutputDefaults *FindFootagePresetsZT(long id);
ZT_API long NumFootagePresetsZT(void);

#endif

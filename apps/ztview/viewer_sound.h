// The open clip's sound, played with its pictures: while it plays, the frame
// shown is the one whose sound is being heard, so pictures follow the sound
// (frames are dropped or repeated as needed) rather than the clock. Main thread.
#ifndef ZTVIEW_VIEWER_SOUND_H
#define ZTVIEW_VIEWER_SOUND_H

#include <cstdint>

namespace ztview {

// Starts the sound at the first sample of `frame` (restarting it when it
// plays). False when the clip has no sound or it cannot be played; the
// pictures then keep the clock.
bool startSound(long frame);
// Stops the sound; nothing when it does not play.
void stopSound();
// The frame whose sound is heard now, the sample heard in *sample (counted
// from the clip's start) when given; -1 when no sound plays. Keeps the sound
// buffer ahead of what is heard, so it is asked often while playing.
long soundFrame(int64_t *sample = nullptr);
// Frames of sound heard since the sound started (across the clip's end).
long soundFramesHeard();
// The sample frames per second of the sound playing, 0 when none plays.
unsigned soundSampleRate();
// Mutes or unmutes what plays now and later.
void toggleMute();
// Stops the sound and frees what it holds of the clip being closed.
void releaseSound();

// Headless play (--play): plays from the first frame and notes every frame
// shown with the sound heard; true once --frames frames have passed and
// playing has stopped.
bool headlessPlayFinished();

}  // namespace ztview

#endif

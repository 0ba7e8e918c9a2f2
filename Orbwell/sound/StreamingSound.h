// StreamingSound: one voice of the mixer, playing a preloaded array or streaming a file through a
// ring of three buffers refilled by the worker thread. Lock-free hand-over between three threads:
// main (settings, start, stop of free voices), audio (getAudio), worker (threadUpdate).
#pragma once

#include <atomic>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Orbwell/sound/SoundFileLoader.h"

class StreamingSound {
public:
  static const int NumBuffers = 3;
  static const int BufferSize = 11025;  // frames per ring buffer: a quarter second at 44,100 Hz

  class Callback {
  public:
    virtual ~Callback() {}
    // On the audio thread, inside getAudio. time: the registered time in seconds, or -1 when the
    // sound reached its end.
    virtual void soundCallback(const std::wstring& soundName, float time) = 0;
  };

  StreamingSound();

  // Settings: main thread, while the voice is free.
  void setFade(bool fade);
  void setLoop(bool loop);
  void setPan(float pan);
  void setLevel(float level, bool ramp);
  void setSamplerate(float samplerate);

  void registerCallback(float time, Callback* callback);
  void unregisterCallback(Callback* callback);
  void clearCallbacks();

  // Main thread, on a free voice: plays `size` floats of preloaded stereo data (not owned).
  void startPlaying(float* data, int size, const std::wstring& name);
  // Main thread, on a free voice: streams the loader's sound from its initialBuffers.
  void startPlaying(boost::shared_ptr<SoundFileLoader> loader);
  // Main thread: fades out (with fade) or frees the voice at once.
  void stopPlaying();

  // Audio thread: adds this voice into `frames` stereo frames of output. No lock, no allocation.
  void getAudio(float* output, int frames);
  // Audio thread: adds `count` voices into `frames` stereo frames of output, in the order given;
  // voices that play steadily through the block are added several in one pass over the output.
  // Every output float gets the same sum, in the same order, as from one getAudio per voice.
  static void mixVoices(StreamingSound* const* voices, int count, float* output, int frames);
  // Worker thread: refills the ring buffers the audio side released, in the order released.
  void threadUpdate();

  // Active while the fade level is above 0 (acquire load).
  bool isActive() const;
  // Free to be started: inactive, and neither the audio thread nor the worker is inside it. Main thread.
  bool isFree() const;
  // The sound's name: the preloaded name, or the loader's name while streaming. Main thread.
  std::wstring getSoundName() const;
  bool isLooping() const { return loop; }
  bool isFading() const { return fade; }
  bool isFadingOut() const { return fadingOut.load(std::memory_order_acquire); }
  bool isStreaming() const { return streaming; }
  float getPan() const { return pan; }
  float getFadeLevel() const { return fadeLevel.load(std::memory_order_acquire); }
  long long getPlayPosition() const { return playPosition; }

private:
  struct Plan;
  class Batch;

  // Audio thread. enter marks the thread inside the voice and takes its fade level (false, and
  // left again, when the voice is inactive); leave hands used-up ring buffers to the worker,
  // publishes the new fade level and marks the thread outside.
  bool enter();
  void leave();
  // Whether the whole block plays at one gain (no fade, no level ramp, no notification due) in
  // few enough runs for a batch.
  bool canPlan(int frames) const;
  // Plays up to `frames` frames from the current position. With a plan, the block is steady and
  // its runs go to the plan, mixed later; without, each stretch is mixed into `output` at once.
  void play(float* output, int frames, Plan* plan);
  // Mixes up to `frames` frames of a fade or level ramp into `out`, advancing both gains; returns
  // the frames mixed (fewer when the fade-out ends, which sets `fadedOut`).
  int mixRamp(float* out, const float* src, int frames, float mulL, float mulR, bool fadingOutNow, bool& fadedOut);
  // The frames up to and including the one at which the next notification falls due, at most `frames`.
  int framesUntilDue(int frames) const;
  bool isDue(long long frame) const;
  void callTime();
  void callFinished();
  // Worker: decodes the next stretch of the file into ring buffer `index`.
  void refill(int index);

  boost::shared_ptr<SoundFileLoader> loader;
  // The stream ring: NumBuffers buffers of BufferSize frames, one after the other in one array, so
  // that a stretch going on from one buffer's end into the next one's start is one run of it.
  float ring[NumBuffers * BufferSize * 2];
  float* buffer(int index) { return ring + index * BufferSize * 2; }
  int currentBuffer = 0;   // audio thread
  int bufferPosition = 0;  // audio thread
  // Set by the audio thread after its last read of a buffer (release), cleared by the worker after
  // the refill (release); the audio thread never reads a buffer whose flag is set.
  std::atomic<bool> bufferNeedsFilling[NumBuffers];
  int refillCursor = 0;      // worker: the next buffer to refill, in the order the audio side released them
  bool streamEnded = false;  // worker: a non-looping file has ended; later refills are silence
  bool streaming = false;
  float* preLoadedData = nullptr;
  int preLoadedSize = 0;
  std::wstring name;  // the preloaded name, or the loader's, set by the start (main thread)
  long long readPosition = 0;  // worker
  long long playPosition = 0;  // audio thread
  bool loop = false;
  float level = 1.0f;
  float targetLevel = 1.0f;
  float pan = 0.5f;
  float samplerate = 44100.0f;
  std::multimap<float, Callback*> callbacks;
  long long timeFrames = 0;  // frames played since the start; the time is timeFrames / samplerate
  std::multimap<float, Callback*>::iterator nextCallback;
  bool fade = false;
  // The voice's life: above 0 while active. Written last by a start (release); the audio thread
  // changes it only by a compare-and-swap at the end of its call, so a stop is never undone.
  std::atomic<float> fadeLevel;
  std::atomic<bool> fadingOut;
  // "Inside" markers of the audio thread and the worker: a voice is restarted only when both are clear.
  std::atomic<bool> mixing;
  std::atomic<bool> refilling;
  // The audio thread's, from enter to leave: the fade level taken on entering, the fade gain as
  // the block advances it, the ring buffers used up in release order, and whether the sound ended.
  float enteredFade = 0.0f;
  float mixFade = 0.0f;
  int released[NumBuffers] = {};
  int releasedCount = 0;
  bool ended = false;
};

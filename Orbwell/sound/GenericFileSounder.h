// GenericFileSounder: the sound player. Keeps every loaded sound (short ones decoded whole, long ones
// streamed), plays them on 128 voices, mixes on the audio thread, and refills streams on its worker
// thread "GenericFileSounder" every 62 ms.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Orbwell/helper/Thread.h"
#include "Orbwell/sound/Sounder.h"
#include "Orbwell/sound/SoundFileLoader.h"
#include "Orbwell/sound/StreamingSound.h"

class GenericFileSounder : public Sounder, public Thread {
public:
  static const int NumVoices = 128;

  struct PreLoadedBuffer {
    float* data = nullptr;  // new[]; owned by the sounder
    int size = 0;           // floats, 2 per frame
  };

  // Starts the worker thread.
  GenericFileSounder();
  // Ends and joins the worker, then frees everything. The audio device must be stopped first.
  ~GenericFileSounder() override;

  // Audio thread: mixes the sounding voices, in index order; a block visits only those.
  void getAudio(float* input, float* output, int frames) override;
  // Main thread, during loading.
  void loadSoundFileResource(boost::shared_ptr<SoundFileLoader> loader) override;
  // Worker thread body: a refill pass every 62 ms until the destructor asks it to end.
  bool run() override;
  // One refill pass over every active streaming voice, in index order. The worker's; a sounder
  // built without a thread backend has no worker, and then its owner may call it (one thread only).
  void refillStreams();

  // Main thread. pan: 0 left, 0.5 centre, 1 right.
  void triggerSound(const std::wstring& name, float pan);
  // Returns the voice index, or -1 when nothing was started.
  int triggerLoop(const std::wstring& name, float pan);
  void stopLoop(int index);
  // Replaces the music with the named sound, looping, fading in while the old music fades out.
  void playMusic(const std::wstring& name);
  void stopMusic();

  // Read-only views (main thread), for tests and diagnostics.
  const StreamingSound& getVoice(int index) const { return sounds[index]; }
  int getMusicIndex() const { return musicIndex; }
  bool hasSound(const std::wstring& name) const;
  bool isPreloaded(const std::wstring& name) const { return preLoadedBuffers.count(name) != 0; }

private:
  // The voices one thread visits, in index order, kept by that thread alone. The main thread only
  // announces a voice it has started (after the start's release store of the fade level); the
  // owner takes the announcements before each pass and drops a voice it finds inactive. A voice
  // that is started again is announced again, so every active voice is listed or announced.
  class VoiceList {
  public:
    VoiceList();
    // Main thread, after the voice's start.
    void announce(int index);
    // The owner: lists the announced voices, then writes their indices in index order into
    // `indices`; returns how many.
    int take(int* indices);
    // The owner: the voice is found inactive.
    void drop(int index);

  private:
    static const int Words = (NumVoices + 63) / 64;
    std::atomic<uint64_t> announced[Words];  // release by announce, acquire by take
    uint64_t listed[Words];                   // the owner's
  };

  // How a voice is started: one-shot, loop or music.
  struct VoiceStart {
    bool fade;
    bool loop;
    bool setsPan;  // music keeps the voice's last pan
    float pan;
    static VoiceStart oneShot(float pan) { return VoiceStart{false, false, true, pan}; }
    static VoiceStart looping(float pan) { return VoiceStart{false, true, true, pan}; }
    static VoiceStart music() { return VoiceStart{true, true, false, 0.0f}; }
  };
  // NothingToPlay: a preloaded sound without a whole frame (a file that failed to open); the voice stays free.
  enum StartResult { NoSuchSound, NoFreeVoice, NothingToPlay, Started };

  int findFreeVoice() const;
  // Starts the sound `name` on voice `index` (free, or -1 for none) as `how` says.
  StartResult startVoice(int index, const std::wstring& name, const VoiceStart& how);

  std::map<std::wstring, boost::shared_ptr<SoundFileLoader>> loaders;
  std::map<std::wstring, PreLoadedBuffer> preLoadedBuffers;
  StreamingSound* sounds;  // NumVoices voices, allocated once (their rings are about 34 MB)
  VoiceList mixed;     // owned by the audio thread
  VoiceList refilled;  // streaming voices, owned by the worker
  int musicIndex = -1;
  std::atomic<bool> quit;
};

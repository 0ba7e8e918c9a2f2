// GenericFileSounder: the sound player: sound registry, 128 voices, the mix and the refill worker.
#include "Orbwell/sound/GenericFileSounder.h"

#include <cassert>
#include <cstring>

#include "Orbwell/helper/DebugLogFile.h"

namespace {
const long long StreamThreshold = 88200;  // frames: two seconds at 44,100 Hz and longer are streamed
const int WorkerPeriodMs = 62;            // a ring buffer lasts 250 ms: refills land well in time
const int ChunkFrames = StreamingSound::BufferSize;
}  // namespace

GenericFileSounder::GenericFileSounder() : Thread("GenericFileSounder"), quit(false) {
  numInputs = 0;
  numOutputs = 2;
  samplerate = 44100;
  sounds = new StreamingSound[NumVoices];
  // Comes last because the worker may enter refillStreams() at once and needs the voice array.
  startThread(this);
}

GenericFileSounder::~GenericFileSounder() {
  // Joining replaces a fixed grace period: the worker is gone before anything below is released.
  quit.store(true, std::memory_order_release);
  // The wait can last for a refill in progress plus one worker period. Calls to getAudio() must
  // have ended before destruction, since this join covers only the worker.
  joinThread();
  for (auto it = preLoadedBuffers.begin(); it != preLoadedBuffers.end(); ++it)
    delete[] it->second.data;
  delete[] sounds;
}

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the audio thread takes no lock");

GenericFileSounder::VoiceList::VoiceList() {
  for (int w = 0; w < Words; ++w) {
    announced[w].store(0);
    listed[w] = 0;
  }
}

// The release order pairs with the acquire in take(): a consumer that sees the bit also sees the
// voice set-up written before it. Voice 70, for example, is bit 6 of word 1.
void GenericFileSounder::VoiceList::announce(int index) {
  announced[index / 64].fetch_or(uint64_t(1) << (index % 64), std::memory_order_release);
}

// Moves new announcements into the listed bits and returns every listed index in ascending order.
// The listed bits are not atomic, so each list needs a single consumer thread for take() and
// drop().
int GenericFileSounder::VoiceList::take(int* indices) {
  int count = 0;
  for (int w = 0; w < Words; ++w) {
    // The plain load spares an atomic exchange when nothing is new; a bit set just afterwards is
    // picked up by the next call.
    if (announced[w].load(std::memory_order_relaxed) != 0)
      listed[w] |= announced[w].exchange(0, std::memory_order_acquire);
    // Each step clears the lowest set bit: binary 1100 yields index 2, becomes 1000, then yields
    // 3.
    for (uint64_t bits = listed[w]; bits != 0; bits &= bits - 1) indices[count++] = 64 * w + __builtin_ctzll(bits);
  }
  return count;
}

// Leaves the announced bits alone, so a restart announced in the meantime still reaches the next
// take().
void GenericFileSounder::VoiceList::drop(int index) { listed[index / 64] &= ~(uint64_t(1) << (index % 64)); }

void GenericFileSounder::getAudio(float* /*input*/, float* output, int frames) {
  // Output is stereo, so 512 frames clear 1024 floats.
  std::memset(output, 0, sizeof(float) * 2 * frames);
  int indices[NumVoices];
  StreamingSound* voices[NumVoices];
  const int count = mixed.take(indices);
  for (int i = 0; i < count; ++i) voices[i] = &sounds[indices[i]];
  StreamingSound::mixVoices(voices, count, output, frames);
  // A voice seen inactive is dropped; should it be started again meanwhile, it is announced again.
  for (int i = 0; i < count; ++i)
    if (!voices[i]->isActive()) mixed.drop(indices[i]);
}

void GenericFileSounder::refillStreams() {
  int indices[NumVoices];
  const int count = refilled.take(indices);
  for (int i = 0; i < count; ++i) {
    StreamingSound& voice = sounds[indices[i]];
    // Updating before the activity test gives a voice that has just gone inactive one last update
    // before it leaves the list.
    voice.threadUpdate();
    if (!voice.isActive()) refilled.drop(indices[i]);
  }
}

bool GenericFileSounder::run() {
  while (!quit.load(std::memory_order_acquire)) {
    refillStreams();
    Thread::wait(WorkerPeriodMs);
  }
  return true;
}

void GenericFileSounder::loadSoundFileResource(boost::shared_ptr<SoundFileLoader> loader) {
  if (!loader) {
    // A file whose extension has no decoder: not worth ending the program for.
    OBW_LOG(L"GenericFileSounder: No decoder for a sound file; it is not loaded.");
    return;
  }
  const std::wstring name = loader->getName();
  const long long length = loader->getFileLength();
  // A name already taken keeps its first file, also when that one was long and this one short.
  const bool firstOfName = loaders.insert(std::make_pair(name, loader)).second;

  // Exactly 88200 frames already counts as long. Such a sound keeps only its opening chunks in
  // memory; shorter ones are decoded whole below.
  if (length >= StreamThreshold) {
    std::vector<std::vector<float>> chunks(StreamingSound::NumBuffers,
                                           std::vector<float>(ChunkFrames * 2, 0.0f));
    int reached = 0;
    for (int i = 0; i < StreamingSound::NumBuffers; ++i) {
      // Frames that fail to decode stay silent.
      reached = 0;
      // Starting at -1 lets the first pass run with 0 frames reached; afterwards a call that adds
      // no frames ends the loop instead of repeating forever.
      int previous = -1;
      while (reached < ChunkFrames && reached > previous) {
        previous = reached;
        // The position counts frames from the start of the file: with 100 frames already in chunk
        // 2, decoding resumes at 2 * ChunkFrames + 100.
        long long position = static_cast<long long>(i) * ChunkFrames + reached;
        reached = loader->loadChunk(chunks[i].data(), position, ChunkFrames * 2, reached);
      }
    }
    loader->initialBuffers.swap(chunks);
    return;
  }

  if (!firstOfName) return;
  PreLoadedBuffer buffer;
  // Sizes count floats, not frames: 1000 stereo frames give 2000.
  buffer.size = static_cast<int>(2 * length);
  buffer.data = new float[buffer.size > 0 ? buffer.size : 1]();  // zeroed: undecodable frames are silent
  int reached = 0;
  int previous = -1;
  while (reached < length && reached > previous) {
    previous = reached;
    long long position = reached;
    reached = loader->loadChunk(buffer.data, position, buffer.size, reached);
  }
  if (!preLoadedBuffers.insert(std::make_pair(name, buffer)).second) delete[] buffer.data;
}

// A short sound is in both maps, a streamed one only in loaders.
bool GenericFileSounder::hasSound(const std::wstring& name) const {
  return preLoadedBuffers.count(name) != 0 || loaders.count(name) != 0;
}

int GenericFileSounder::findFreeVoice() const {
  for (int i = 0; i < NumVoices; ++i)
    if (sounds[i].isFree()) return i;
  return -1;
}

GenericFileSounder::StartResult GenericFileSounder::startVoice(int index, const std::wstring& name,
                                                              const VoiceStart& how) {
  // The preloaded map is searched first because short sounds have a loader too and would otherwise
  // be streamed.
  auto pre = preLoadedBuffers.find(name);
  auto streamed = loaders.end();
  if (pre == preLoadedBuffers.end()) {
    streamed = loaders.find(name);
    if (streamed == loaders.end()) return NoSuchSound;
  }
  // Tested after the name, so an unknown sound is reported as such even when no voice is free.
  if (index < 0) return NoFreeVoice;
  StreamingSound& voice = sounds[index];
  voice.setFade(how.fade);
  voice.setLoop(how.loop);
  if (how.setsPan) voice.setPan(how.pan);
  if (pre == preLoadedBuffers.end()) {
    voice.startPlaying(streamed->second);
    // Announced only after startPlaying(), so that neither consumer meets a half-prepared voice.
    // Only streamed voices go to the refill list.
    mixed.announce(index);
    refilled.announce(index);
    return Started;
  }
  voice.startPlaying(pre->second.data, pre->second.size, name);
  // Fewer than two floats is less than one stereo frame, so the voice is never announced to the
  // mixer.
  if (pre->second.size < 2) return NothingToPlay;
  mixed.announce(index);
  return Started;
}

void GenericFileSounder::triggerSound(const std::wstring& name, float pan) {
  if (!hasSound(name)) {
    OBW_LOG(L"GenericFileSounder: Could not find sound " << name << L" to play as a one-shot.");
    return;
  }
  const int index = findFreeVoice();
  // With all voices busy the one-shot is skipped without a message.
  if (index < 0) return;
  // Otherwise stopMusic() or playMusic() would later cut off this sound.
  if (index == musicIndex) musicIndex = -1;  // the old music voice is free and now plays something else
  startVoice(index, name, VoiceStart::oneShot(pan));
}

// The returned index names a voice, not this particular loop. Once the loop has been stopped the
// voice can be reused, so the caller should then forget the index.
int GenericFileSounder::triggerLoop(const std::wstring& name, float pan) {
  if (!hasSound(name)) {
    OBW_LOG(L"GenericFileSounder: Could not find sound " << name << L" to play as a loop.");
    return -1;
  }
  const int index = findFreeVoice();
  if (index < 0) return -1;
  if (index == musicIndex) musicIndex = -1;
  if (startVoice(index, name, VoiceStart::looping(pan)) != Started) return -1;
  return index;
}

void GenericFileSounder::stopLoop(int index) {
  // Also absorbs the -1 that triggerLoop() returns on failure.
  if (index < 0 || index >= NumVoices) return;
  if (sounds[index].isActive()) sounds[index].stopPlaying();
}

// An unknown name leaves the current music playing, because the check comes before the stop.
void GenericFileSounder::playMusic(const std::wstring& name) {
  if (!hasSound(name)) {
    OBW_LOG(L"GenericFileSounder: Could not find sound " << name << L" to play as music.");
    return;
  }
  if (musicIndex >= 0 && sounds[musicIndex].isActive()) sounds[musicIndex].stopPlaying();
  const int index = findFreeVoice();
  if (index < 0) return;  // musicIndex keeps naming the voice just told to stop
  musicIndex = index;
  if (startVoice(index, name, VoiceStart::music()) != Started) musicIndex = -1;
}

void GenericFileSounder::stopMusic() {
  if (musicIndex < 0) return;
  if (sounds[musicIndex].isActive()) sounds[musicIndex].stopPlaying();
  // Forgetting the voice makes a second call do nothing, even if the voice has been reused by
  // then.
  musicIndex = -1;
}

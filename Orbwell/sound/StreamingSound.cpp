// StreamingSound: one mixer voice, playing a preloaded array or streaming through a ring of buffers.
#include "Orbwell/sound/StreamingSound.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

const float FadeStep = 1e-5f;    // per frame: a full fade takes about 2.3 s at 44,100 Hz
const float LevelStep = 0.001f;  // per frame

static_assert(std::atomic<float>::is_always_lock_free, "the audio thread takes no lock");
static_assert(std::atomic<bool>::is_always_lock_free, "the audio thread takes no lock");

const int MaxRuns = 4;       // stretches of a batched voice's block: a ring-buffer end or a few loops of a short sound
const int MaxBatch = 16;     // voices added in one pass over the output
const int RampFrames = 256;  // frames whose fade and level gains are worked out ahead of their mix

// out += ((src * fade) * level) * mul, per channel, for G voices in one pass: each output float
// takes the voices' terms one after the other, in voice order, as G separate passes would. With
// Unity (fade and level exactly 1) the term is src * mul, which is the same number.
template <int G, bool Unity>
void addVoices(float* __restrict out, int frames, const float* const* sources, const float* mulL,
               const float* mulR, const float* fade, const float* level) {
  const float* src[G];
  float gainL[G], gainR[G], f[G], l[G];
  for (int q = 0; q < G; ++q) {
    src[q] = sources[q];
    gainL[q] = mulL[q];
    gainR[q] = mulR[q];
    f[q] = fade[q];
    l[q] = level[q];
  }
  const int n = 2 * frames;
  int i = 0;
  for (; i + 8 <= n; i += 8) {  // four frames at a time: fixed counts the compiler turns into vectors
    float acc[8];
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) acc[j] = out[i + j];
#pragma GCC unroll 16
    for (int q = 0; q < G; ++q) {
      const float* s = src[q] + i;
#pragma GCC unroll 4
      for (int j = 0; j < 8; j += 2) {
        acc[j] += Unity ? s[j] * gainL[q] : ((s[j] * f[q]) * l[q]) * gainL[q];
        acc[j + 1] += Unity ? s[j + 1] * gainR[q] : ((s[j + 1] * f[q]) * l[q]) * gainR[q];
      }
    }
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) out[i + j] = acc[j];
  }
  for (; i < n; i += 2) {
    float left = out[i];
    float right = out[i + 1];
    for (int q = 0; q < G; ++q) {
      left += Unity ? src[q][i] * gainL[q] : ((src[q][i] * f[q]) * l[q]) * gainL[q];
      right += Unity ? src[q][i + 1] * gainR[q] : ((src[q][i + 1] * f[q]) * l[q]) * gainR[q];
    }
    out[i] = left;
    out[i + 1] = right;
  }
}

// Adds `count` voices in passes of 16, 8, 4, 2 and 1; passes in voice order keep each float's sum order.
template <bool Unity>
void addVoicesInPasses(float* out, int frames, int count, const float* const* sources, const float* mulL,
                       const float* mulR, const float* fade, const float* level) {
  int q = 0;
  while (q < count) {
    const int left = count - q;
    if (left >= 16) {
      addVoices<16, Unity>(out, frames, sources + q, mulL + q, mulR + q, fade + q, level + q);
      q += 16;
    } else if (left >= 8) {
      addVoices<8, Unity>(out, frames, sources + q, mulL + q, mulR + q, fade + q, level + q);
      q += 8;
    } else if (left >= 4) {
      addVoices<4, Unity>(out, frames, sources + q, mulL + q, mulR + q, fade + q, level + q);
      q += 4;
    } else if (left >= 2) {
      addVoices<2, Unity>(out, frames, sources + q, mulL + q, mulR + q, fade + q, level + q);
      q += 2;
    } else {
      addVoices<1, Unity>(out, frames, sources + q, mulL + q, mulR + q, fade + q, level + q);
      q += 1;
    }
  }
}

void addVoices(bool unity, float* out, int frames, int count, const float* const* sources, const float* mulL,
               const float* mulR, const float* fade, const float* level) {
  if (unity)
    addVoicesInPasses<true>(out, frames, count, sources, mulL, mulR, fade, level);
  else
    addVoicesInPasses<false>(out, frames, count, sources, mulL, mulR, fade, level);
}

}  // namespace

StreamingSound::StreamingSound() : nextCallback(callbacks.end()), fadeLevel(0.0f), fadingOut(false),
                                   mixing(false), refilling(false) {
  for (int i = 0; i < NumBuffers; ++i) bufferNeedsFilling[i].store(false);
  std::memset(ring, 0, sizeof(ring));
}

void StreamingSound::setFade(bool newFade) {
  fade = newFade;
  if (!newFade) fadingOut.store(false);
}

void StreamingSound::setLoop(bool newLoop) { loop = newLoop; }

void StreamingSound::setPan(float newPan) { pan = newPan; }

void StreamingSound::setLevel(float newLevel, bool ramp) {
  targetLevel = newLevel;
  if (!ramp) level = newLevel;
}

void StreamingSound::setSamplerate(float rate) { samplerate = rate; }

void StreamingSound::registerCallback(float time, Callback* callback) {
  callbacks.insert(std::make_pair(time, callback));
  nextCallback = callbacks.begin();
  while (nextCallback != callbacks.end() && nextCallback->first == -1.0f) ++nextCallback;
}

void StreamingSound::unregisterCallback(Callback* callback) {
  for (auto it = callbacks.begin(); it != callbacks.end();) {
    if (it->second != callback) {
      ++it;
      continue;
    }
    if (it == nextCallback) ++nextCallback;
    it = callbacks.erase(it);
  }
}

void StreamingSound::clearCallbacks() {
  callbacks.clear();
  nextCallback = callbacks.end();
}

void StreamingSound::callTime() {
  const float time = static_cast<float>(static_cast<double>(timeFrames) / samplerate);
  while (nextCallback != callbacks.end() && time > nextCallback->first) {
    Callback* callback = nextCallback->second;
    const float at = nextCallback->first;
    ++nextCallback;
    callback->soundCallback(name, at);
  }
}

void StreamingSound::callFinished() {
  auto range = callbacks.equal_range(-1.0f);
  for (auto it = range.first; it != range.second; ++it)
    it->second->soundCallback(name, -1.0f);
}

void StreamingSound::startPlaying(float* data, int size, const std::wstring& soundName) {
  loader.reset();
  timeFrames = 0;
  nextCallback = callbacks.lower_bound(0.0f);
  streaming = false;
  preLoadedData = data;
  preLoadedSize = size;
  name = soundName;
  readPosition = 0;
  playPosition = 0;
  // A sound without a whole frame (a file that failed to open) has nothing to read: the voice stays free.
  if (!data || size < 2) return;
  if (fade) {
    fadingOut.store(false);
    fadeLevel.store(FadeStep, std::memory_order_release);
  } else {
    fadeLevel.store(1.0f, std::memory_order_release);
  }
}

void StreamingSound::startPlaying(boost::shared_ptr<SoundFileLoader> newLoader) {
  assert(newLoader);
  const std::vector<std::vector<float>>& initialBuffers = newLoader->initialBuffers;
  // Exactly NumBuffers buffers, each at least a ring buffer long.
  assert(initialBuffers.size() >= NumBuffers);
  assert(initialBuffers[0].size() >= (BufferSize*2));
  for (int i = 0; i < static_cast<int>(initialBuffers.size()); ++i) {
    assert(i < NumBuffers);
    assert(initialBuffers[i].size() >= (BufferSize*2));
  }
  timeFrames = 0;
  nextCallback = callbacks.lower_bound(0.0f);
  streaming = true;
  preLoadedData = nullptr;
  preLoadedSize = 0;
  loader = newLoader;
  name = loader->getName();  // made here, so the notifications on the audio thread allocate nothing
  currentBuffer = 0;
  for (int i = 0; i < NumBuffers; ++i) {
    bufferNeedsFilling[i].store(false, std::memory_order_relaxed);
    std::memcpy(buffer(i), initialBuffers[i].data(), sizeof(float) * BufferSize * 2);
  }
  refillCursor = 0;
  streamEnded = false;
  bufferPosition = 0;
  readPosition = static_cast<long long>(NumBuffers) * BufferSize;
  playPosition = 0;
  if (fade) {
    fadingOut.store(false);
    fadeLevel.store(FadeStep, std::memory_order_release);
  } else {
    fadeLevel.store(1.0f, std::memory_order_release);
  }
}

void StreamingSound::stopPlaying() {
  if (fade)
    fadingOut.store(true);
  else
    fadeLevel.store(0.0f);
}

bool StreamingSound::isActive() const { return fadeLevel.load(std::memory_order_acquire) > 0.0f; }

bool StreamingSound::isFree() const {
  // Sequentially consistent: pairs with the marker store and fade-level load on the other threads.
  return !(fadeLevel.load() > 0.0f) && !mixing.load() && !refilling.load();
}

std::wstring StreamingSound::getSoundName() const { return name; }

// A steady voice's block as runs, each read from one contiguous stretch of its source.
struct StreamingSound::Plan {
  struct Run {
    const float* source;
    int start;  // first output frame
    int frames;
  };
  // Runs follow each other from output frame 0; one that continues the last one's source joins it
  // (a source is the preloaded array or the ring, each one array, so the joined run stays inside it).
  void add(const float* source, int start, int frames) {
    if (count > 0) {
      Run& last = runs[count - 1];
      if (last.start + last.frames == start && last.source + 2 * last.frames == source) {
        last.frames += frames;
        return;
      }
    }
    assert(count < MaxRuns);
    runs[count++] = Run{source, start, frames};
  }
  Run runs[MaxRuns];
  int count = 0;
};

namespace {
// The pan gains with the halving folded in (halving is exact, so the roundings stay those of
// source x fade x level x gain x 0.5).
void panGains(float pan, float& mulL, float& mulR) {
  mulL = (pan < 0.5f ? 1.0f : 2.0f * (1.0f - pan)) * 0.5f;
  mulR = (pan < 0.5f ? 2.0f * pan : 1.0f) * 0.5f;
}
}  // namespace

// Steady voices waiting to be added together: entered, planned, all of one kind (unity or not).
class StreamingSound::Batch {
public:
  bool takes(bool unityGain) const { return count == 0 || unity == unityGain; }
  Plan& add(StreamingSound& voice, bool unityGain) {
    unity = unityGain;
    voices[count] = &voice;
    panGains(voice.pan, mulL[count], mulR[count]);
    fade[count] = voice.mixFade;
    level[count] = voice.level;
    plans[count].count = 0;
    return plans[count++];
  }
  bool full() const { return count == MaxBatch; }

  // Adds the planned runs into `output`, cut where any run ends, then leaves the voices.
  void flush(float* output) {
    int run[MaxBatch] = {};
    int frame = 0;
    for (;;) {
      const float* sources[MaxBatch];
      float runMulL[MaxBatch], runMulR[MaxBatch], runFade[MaxBatch], runLevel[MaxBatch];
      int playing = 0;
      int until = 0;
      for (int q = 0; q < count; ++q) {
        if (run[q] >= plans[q].count) continue;
        const Plan::Run& r = plans[q].runs[run[q]];
        const int end = r.start + r.frames;
        if (playing == 0 || end < until) until = end;
        sources[playing] = r.source + 2 * (frame - r.start);
        runMulL[playing] = mulL[q];
        runMulR[playing] = mulR[q];
        runFade[playing] = fade[q];
        runLevel[playing] = level[q];
        ++playing;
      }
      if (playing == 0) break;
      addVoices(unity, output + 2 * frame, until - frame, playing, sources, runMulL, runMulR, runFade, runLevel);
      for (int q = 0; q < count; ++q) {
        if (run[q] < plans[q].count && plans[q].runs[run[q]].start + plans[q].runs[run[q]].frames == until) ++run[q];
      }
      frame = until;
    }
    for (int q = 0; q < count; ++q) voices[q]->leave();
    count = 0;
  }

private:
  StreamingSound* voices[MaxBatch];
  Plan plans[MaxBatch];
  float mulL[MaxBatch], mulR[MaxBatch], fade[MaxBatch], level[MaxBatch];
  int count = 0;
  bool unity = true;
};

void StreamingSound::mixVoices(StreamingSound* const* voices, int count, float* output, int frames) {
  Batch batch;
  for (int i = 0; i < count; ++i) {
    StreamingSound& voice = *voices[i];
    if (!voice.enter()) continue;
    if (voice.canPlan(frames)) {
      const bool unity = voice.mixFade == 1.0f && voice.level == 1.0f;
      if (!batch.takes(unity)) batch.flush(output);
      voice.play(output, frames, &batch.add(voice, unity));
      if (batch.full()) batch.flush(output);
    } else {
      batch.flush(output);  // the voices before this one come first in every float's sum
      voice.play(output, frames, nullptr);
      voice.leave();
    }
  }
  batch.flush(output);
}

void StreamingSound::getAudio(float* output, int frames) {
  StreamingSound* self = this;
  mixVoices(&self, 1, output, frames);
}

bool StreamingSound::enter() {
  mixing.store(true);  // sequentially consistent: pairs with isFree's loads
  enteredFade = fadeLevel.load();
  if (!(enteredFade > 0.0f)) {
    mixing.store(false, std::memory_order_release);
    return false;
  }
  mixFade = enteredFade;
  releasedCount = 0;
  ended = false;
  return true;
}

void StreamingSound::leave() {
  // After the last read of each buffer, which a batch makes only when it adds the runs.
  for (int i = 0; i < releasedCount; ++i) bufferNeedsFilling[released[i]].store(true, std::memory_order_release);
  const float endFade = ended ? 0.0f : mixFade;
  if (endFade != enteredFade) {
    // Fails only when the main thread stopped the voice meanwhile; its 0 then stays.
    float expected = enteredFade;
    fadeLevel.compare_exchange_strong(expected, endFade);
  }
  mixing.store(false, std::memory_order_release);
}

bool StreamingSound::canPlan(int frames) const {
  if (fadingOut.load(std::memory_order_relaxed) || mixFade < 1.0f || level != targetLevel) return false;
  if (nextCallback != callbacks.end() && isDue(timeFrames + frames)) return false;
  // Runs: a new one at every ring-buffer end, and at every loop of a preloaded sound.
  long long runs;
  if (streaming) {
    const int left = BufferSize - bufferPosition;
    runs = (left > 0 ? 1 : 0) + (frames > left ? (frames - left + BufferSize - 1) / BufferSize : 0);
  } else {
    const long long length = preLoadedSize / 2;
    const long long left = length - playPosition;
    runs = (!loop || frames <= left || length <= 0) ? 1 : 1 + (frames - left + length - 1) / length;
  }
  return runs <= MaxRuns;
}

bool StreamingSound::isDue(long long frame) const {
  return static_cast<float>(static_cast<double>(frame) / samplerate) > nextCallback->first;
}

int StreamingSound::framesUntilDue(int frames) const {
  if (nextCallback == callbacks.end() || !isDue(timeFrames + frames)) return frames;
  int low = 1;  // the time only grows, so the first due frame is found by halving
  int high = frames;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (isDue(timeFrames + middle))
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

void StreamingSound::play(float* output, int frames, Plan* plan) {
  float mulL, mulR;
  panGains(pan, mulL, mulR);
  const long long length = streaming ? loader->getFileLength() : preLoadedSize / 2;

  int k = 0;
  while (k < frames) {
    const float* src;
    int n = frames - k;
    if (streaming) {
      if (bufferPosition >= BufferSize) {
        released[releasedCount++] = currentBuffer;
        currentBuffer = (currentBuffer + 1) % NumBuffers;
        bufferPosition = 0;
      }
      // Underrun: the refill has not landed (or the buffer was used up in this very call).
      // Silence for the rest of the call; nothing advances, so nothing is skipped or repeated.
      bool usedUp = false;
      for (int i = 0; i < releasedCount; ++i) usedUp = usedUp || released[i] == currentBuffer;
      if (usedUp || bufferNeedsFilling[currentBuffer].load(std::memory_order_acquire)) break;
      src = buffer(currentBuffer) + 2 * bufferPosition;
      if (n > BufferSize - bufferPosition) n = BufferSize - bufferPosition;
    } else {
      src = preLoadedData + 2 * playPosition;
    }
    const long long toEnd = length - playPosition;
    if (toEnd <= 0) {  // nothing left to read (a stream of no frames)
      ended = true;
      break;
    }
    if (toEnd < n) n = static_cast<int>(toEnd);
    n = framesUntilDue(n);

    bool fadedOut = false;
    const bool fadingOutNow = plan ? false : fadingOut.load(std::memory_order_relaxed);
    if (plan) {
      plan->add(src, k, n);
    } else if (!fadingOutNow && !(mixFade < 1.0f) && level == targetLevel) {
      const bool unity = mixFade == 1.0f && level == 1.0f;
      addVoices(unity, output + 2 * k, n, 1, &src, &mulL, &mulR, &mixFade, &level);
    } else {
      n = mixRamp(output + 2 * k, src, n, mulL, mulR, fadingOutNow, fadedOut);
    }
    k += n;
    playPosition += n;
    timeFrames += n;
    if (streaming) bufferPosition += n;
    if (nextCallback != callbacks.end() && isDue(timeFrames)) callTime();

    if (playPosition >= length) {
      callFinished();
      if (!loop) {
        ended = true;
        break;
      }
      playPosition = 0;
    }
    if (fadedOut) break;  // the voice is done, nothing more is mixed
  }
}

namespace {
// The mix of a ramp, its gains worked out beforehand, one per float (each frame's twice).
void mixGains(float* __restrict out, const float* __restrict src, int frames, const float* __restrict fades,
              const float* __restrict levels, float mulL, float mulR) {
  const int n = 2 * frames;
  int i = 0;
  for (; i + 8 <= n; i += 8) {  // four frames at a time: fixed counts the compiler turns into vectors
#pragma GCC unroll 4
    for (int j = 0; j < 8; j += 2) {
      out[i + j] += ((src[i + j] * fades[i + j]) * levels[i + j]) * mulL;
      out[i + j + 1] += ((src[i + j + 1] * fades[i + j + 1]) * levels[i + j + 1]) * mulR;
    }
  }
  for (; i < n; i += 2) {
    out[i] += ((src[i] * fades[i]) * levels[i]) * mulL;
    out[i + 1] += ((src[i + 1] * fades[i + 1]) * levels[i + 1]) * mulR;
  }
}
}  // namespace

int StreamingSound::mixRamp(float* out, const float* src, int frames, float mulL, float mulR, bool fadingOutNow,
                            bool& fadedOut) {
  float fades[2 * RampFrames];
  float levels[2 * RampFrames];
  if (frames > RampFrames) frames = RampFrames;
  float f = mixFade;
  float l = level;
  const float target = targetLevel;
  // The level moves towards its target by a step a frame without passing it (and stays at it).
  if (fadingOutNow) {
    for (int j = 0; j < frames; ++j) {
      fades[2 * j] = fades[2 * j + 1] = f;
      levels[2 * j] = levels[2 * j + 1] = l;
      f -= FadeStep;  // the fade is above 0 here: the voice ends as soon as it is not
      l = target > l ? std::min(l + LevelStep, target) : std::max(l - LevelStep, target);
      if (!(f > 0.0f)) {
        frames = j + 1;
        fadedOut = true;
        break;
      }
    }
  } else {
    for (int j = 0; j < frames; ++j) {
      fades[2 * j] = fades[2 * j + 1] = f;
      levels[2 * j] = levels[2 * j + 1] = l;
      f = f < 1.0f ? f + FadeStep : f;
      l = target > l ? std::min(l + LevelStep, target) : std::max(l - LevelStep, target);
    }
  }
  mixGains(out, src, frames, fades, levels, mulL, mulR);
  mixFade = f;
  level = l;
  return frames;
}

void StreamingSound::refill(int index) {
  float* const target = buffer(index);
  int got = 0;
  if (!streamEnded) {
    assert(loader);
    got = loader->loadChunk(target, readPosition, BufferSize * 2, 0);
    if (got < BufferSize) {
      if (loop) {
        // The file's beginning continues the buffer right after its end.
        readPosition = 0;
        got = loader->loadChunk(target, readPosition, BufferSize * 2, got);
      } else {
        streamEnded = true;
        if (fade) fadingOut.store(true);
      }
    }
  }
  if (got < BufferSize) std::memset(target + 2 * got, 0, sizeof(float) * 2 * (BufferSize - got));
}

void StreamingSound::threadUpdate() {
  refilling.store(true);
  if (fadeLevel.load() > 0.0f && streaming) {
    // In release order, from the worker's own cursor: a late pass never swaps chunks. At most a
    // whole ring per pass.
    for (int i = 0; i < NumBuffers && bufferNeedsFilling[refillCursor].load(std::memory_order_acquire); ++i) {
      refill(refillCursor);
      bufferNeedsFilling[refillCursor].store(false, std::memory_order_release);
      refillCursor = (refillCursor + 1) % NumBuffers;
    }
  }
  refilling.store(false, std::memory_order_release);
}

// StreamingSound: one mixer voice, playing a preloaded array or streaming through a ring of buffers.
#include "Orbwell/sound/StreamingSound.h"

#include <cassert>
#include <cstring>

namespace {

const float FadeStep = 1e-5f;    // per frame: a full fade takes about 2.3 s at 44,100 Hz
const float LevelStep = 0.001f;  // per frame

static_assert(std::atomic<float>::is_always_lock_free, "the audio thread takes no lock");
static_assert(std::atomic<bool>::is_always_lock_free, "the audio thread takes no lock");

// out += src * mul, per channel, over `frames` stereo frames. Two frames per step so the compiler
// can use one vector for both.
inline void mixConstant(float* __restrict out, const float* __restrict src, int frames, float mulL,
                        float mulR) {
  int i = 0;
  const int n = 2 * frames;
  for (; i + 4 <= n; i += 4) {
    out[i] += src[i] * mulL;
    out[i + 1] += src[i + 1] * mulR;
    out[i + 2] += src[i + 2] * mulL;
    out[i + 3] += src[i + 3] * mulR;
  }
  for (; i < n; i += 2) {
    out[i] += src[i] * mulL;
    out[i + 1] += src[i + 1] * mulR;
  }
}

// out += ((src * fade) * level) * mul: the same roundings as the frame-by-frame path.
inline void mixScaled(float* __restrict out, const float* __restrict src, int frames, float fade, float level,
                      float mulL, float mulR) {
  int i = 0;
  const int n = 2 * frames;
  for (; i + 4 <= n; i += 4) {
    out[i] += ((src[i] * fade) * level) * mulL;
    out[i + 1] += ((src[i + 1] * fade) * level) * mulR;
    out[i + 2] += ((src[i + 2] * fade) * level) * mulL;
    out[i + 3] += ((src[i + 3] * fade) * level) * mulR;
  }
  for (; i < n; i += 2) {
    out[i] += ((src[i] * fade) * level) * mulL;
    out[i + 1] += ((src[i + 1] * fade) * level) * mulR;
  }
}

}  // namespace

StreamingSound::StreamingSound() : nextCallback(callbacks.end()), fadeLevel(0.0f), fadingOut(false),
                                   mixing(false), refilling(false) {
  for (int i = 0; i < NumBuffers; ++i) bufferNeedsFilling[i].store(false);
  std::memset(buffers, 0, sizeof(buffers));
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
  for (std::multimap<float, Callback*>::iterator it = callbacks.begin(); it != callbacks.end();) {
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
  std::pair<std::multimap<float, Callback*>::iterator, std::multimap<float, Callback*>::iterator> range =
      callbacks.equal_range(-1.0f);
  for (std::multimap<float, Callback*>::iterator it = range.first; it != range.second; ++it)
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
    std::memcpy(buffers[i], initialBuffers[i].data(), sizeof(float) * BufferSize * 2);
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

void StreamingSound::getAudio(float* output, int frames) {
  mixing.store(true);
  const float startFade = fadeLevel.load();
  if (!(startFade > 0.0f)) {
    mixing.store(false, std::memory_order_release);
    return;
  }

  float fadeNow = startFade;
  bool finished = false;
  // Pan gains with the halving folded in (halving is exact, so the roundings stay those of
  // source x fade x level x gain x 0.5).
  const float gainL = pan < 0.5f ? 1.0f : 2.0f * (1.0f - pan);
  const float gainR = pan < 0.5f ? 2.0f * pan : 1.0f;
  const float mulL = gainL * 0.5f;
  const float mulR = gainR * 0.5f;
  const long long length = streaming ? loader->getFileLength() : preLoadedSize / 2;

  int k = 0;
  while (k < frames && !finished) {
    const float* src;
    int n = frames - k;
    if (streaming) {
      if (bufferPosition >= BufferSize) {
        bufferNeedsFilling[currentBuffer].store(true, std::memory_order_release);
        currentBuffer = (currentBuffer + 1) % NumBuffers;
        bufferPosition = 0;
      }
      // Underrun: the refill has not landed. Silence for the rest of the call; nothing advances, so
      // nothing is skipped or repeated.
      if (bufferNeedsFilling[currentBuffer].load(std::memory_order_acquire)) break;
      src = buffers[currentBuffer] + 2 * bufferPosition;
      if (n > BufferSize - bufferPosition) n = BufferSize - bufferPosition;
    } else {
      src = preLoadedData + 2 * playPosition;
    }
    const long long toEnd = length - playPosition;
    if (toEnd <= 0) {  // nothing left to read (a stream of no frames)
      finished = true;
      break;
    }
    if (toEnd < n) n = static_cast<int>(toEnd);

    float* out = output + 2 * k;
    bool fadedOut = false;
    const bool steady = !fadingOut.load(std::memory_order_relaxed) && !(fadeNow < 1.0f) &&
                        level == targetLevel && nextCallback == callbacks.end();
    if (steady) {
      if (fadeNow == 1.0f && level == 1.0f)
        mixConstant(out, src, n, mulL, mulR);
      else
        mixScaled(out, src, n, fadeNow, level, mulL, mulR);
      timeFrames += n;
      k += n;
      playPosition += n;
      if (streaming) bufferPosition += n;
    } else {
      // Frame by frame: the fade, the level ramp or a time notification changes every frame.
      int j = 0;
      while (j < n) {
        out[2 * j] += ((src[2 * j] * fadeNow) * level) * mulL;
        out[2 * j + 1] += ((src[2 * j + 1] * fadeNow) * level) * mulR;
        ++j;
        ++playPosition;
        if (streaming) ++bufferPosition;
        if (fadingOut.load(std::memory_order_relaxed)) {
          if (fadeNow > 0.0f) fadeNow -= FadeStep;
        } else if (fadeNow < 1.0f) {
          fadeNow += FadeStep;
        }
        if (targetLevel > level) {
          level += LevelStep;
          if (level > targetLevel) level = targetLevel;
        } else if (targetLevel < level) {
          level -= LevelStep;
          if (level < targetLevel) level = targetLevel;
        }
        ++timeFrames;
        if (nextCallback != callbacks.end() &&
            static_cast<float>(static_cast<double>(timeFrames) / samplerate) > nextCallback->first)
          callTime();
        if (!(fadeNow > 0.0f)) {  // faded out: the voice is done, nothing more is mixed
          fadedOut = true;
          break;
        }
      }
      n = j;
      k += n;
    }

    if (playPosition >= length) {
      callFinished();
      if (loop)
        playPosition = 0;
      else
        finished = true;
    }
    if (fadedOut) break;
  }

  const float endFade = finished ? 0.0f : fadeNow;
  if (endFade != startFade) {
    // Fails only when the main thread stopped the voice meanwhile; its 0 then stays.
    float expected = startFade;
    fadeLevel.compare_exchange_strong(expected, endFade);
  }
  mixing.store(false, std::memory_order_release);
}

void StreamingSound::refill(int index) {
  float* buffer = buffers[index];
  int got = 0;
  if (!streamEnded) {
    assert(loader);
    got = loader->loadChunk(buffer, readPosition, BufferSize * 2, 0);
    if (got < BufferSize) {
      if (loop) {
        // The file's beginning continues the buffer right after its end.
        readPosition = 0;
        got = loader->loadChunk(buffer, readPosition, BufferSize * 2, got);
      } else {
        streamEnded = true;
        if (fade) fadingOut.store(true);
      }
    }
  }
  if (got < BufferSize) std::memset(buffer + 2 * got, 0, sizeof(float) * 2 * (BufferSize - got));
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

// RecordingSounder: records loads, answers the audio thread with silence.
#include "support/RecordingSounder.h"

#include <cstring>

// Fills the output with silence, two floats per frame, and keeps loaders alive by sharing them;
// the call counter is atomic because audio arrives on another thread.
void RecordingSounder::getAudio(float*, float* output, int frames) {
  std::memset(output, 0, sizeof(float) * 2 * size_t(frames));
  audioCalls.fetch_add(1, std::memory_order_relaxed);
}

void RecordingSounder::loadSoundFileResource(boost::shared_ptr<SoundFileLoader> loader) {
  loadedNames.push_back(loader ? loader->getName() : std::wstring());
  loaders.push_back(loader);
}

// LoadingScreen: loads one registered resource per drawn frame behind a glowing spiral, then fades out.
#include "Orbwell/LoadingScreen.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Orbwell/ResourceManager.h"
#include "Orbwell/SDL1.2Backend/ImageLoader.h"
#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/drawing/Shader.h"
#include "Orbwell/drawing/TextureAtlas.h"
#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/MathConstants.h"
#include "Orbwell/sound/SoundFileLoader.h"
#include "Orbwell/sound/Sounder.h"

// Everything happens in draw(): a call paints the grid as the frame before left it, loads the item
// under the cursor, lets the spiral catch up with the share loaded and, after the last item, lays
// the fade on top. The cursor is phase, itemIndex and childIndex; phase Done means at first that
// no kind is chosen yet, later that none is left. A fade above 0 stops the loading and ends in the
// switch to the start state.
GameStateCreator<LoadingScreen> LoadingScreen::creator;

namespace {

// Per-frame steps: 50 frames of fade, cells dim out in 50 frames, the spiral moves 1/50 per step.
const float FadeStep = 0.02f;
// Taken off once per drawn frame and again per spiral step, so cells dim faster while the spiral
// moves.
const float DimStep = 0.02f;
const float SpiralStep = 0.02f;
const float SpiralTurns = 4.0f;
// Spiral radius in cells at full progress; keeps x in 3..12 and y in 0..8 around the centre (8, 4.5).
const float SpiralRadius = 4.41f;

// The order is the loading order. Done must stay 6 and last: the header starts phase at a literal
// 6, and the loops over the kinds stop before it.
enum Phase { Atlases = 0, Images = 1, Folders = 2, Shaders = 3, Fonts = 4, Sounds = 5, Done = 6 };

// Entries in a kind's list; for folders the folders themselves, not their files.
int listLength(const ResourceManager& resources, int phase) {
  switch (phase) {
    case Atlases:
      return resources.getNumTextureAtlases();
    case Images:
      return resources.getNumSingleImages();
    case Folders:
      return resources.getNumImageFolders();
    case Shaders:
      return resources.getNumShaders();
    case Fonts:
      return resources.getNumFonts();
    case Sounds:
      return resources.getNumSounds();
    default:
      return 0;
  }
}

ImageLoader::ImageData decodeCompiledIn(const unsigned char* data, int size, const std::wstring& what) {
  if (data == nullptr || size <= 0) {
    OBW_LOG(L"LoadingScreen: No image data for: " << what);
    return ImageLoader::ImageData();
  }
  ImageLoader loader;
  return loader.loadImage(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
}

}  // namespace

LoadingScreen::LoadingScreen(Application& application_, boost::shared_ptr<Sounder> sounder_)
    : GameState(application_, sounder_), sounder(sounder_) {
  // The same defaults as in AppSettings; they hold until setColours() replaces them.
  colours[0] = ThreeFloats(0, 0, 0);
  colours[1] = ThreeFloats(1, 0.5f, 0.5f);
  colours[2] = ThreeFloats(0, 0, 1);
  colours[3] = ThreeFloats(0, 0, 0);
}

LoadingScreen::~LoadingScreen() { sounder.reset(); }

void LoadingScreen::setColours(const ThreeFloats* newColours) {
  for (int i = 0; i < 4; ++i) colours[i] = newColours[i];
}

void LoadingScreen::keyDown(const std::wstring& /*action*/, const std::wstring& /*keyName*/, int /*modifier*/) {}

void LoadingScreen::draw(boost::shared_ptr<Drawer>& drawer, float /*interpolation*/) {
  const ResourceManager& resources = getResourceManager();

  // Count until the first item is loaded; the phase becomes the first kind that has an item.
  if (numLoaded <= 0) {
    numItems = 0;
    for (int kind = Atlases; kind < Done; ++kind) {
      // Each file in a folder takes a frame of its own, so folders of 3 and 2 files add 5 to the
      // total, not 2.
      if (kind == Folders) {
        for (int i = 0; i < resources.getNumImageFolders(); ++i)
          numItems += resources.getImageFolder(i).getNumChildren();
      } else {
        numItems += listLength(resources, kind);
      }
      // numItems is a running total, so it first turns positive at the first kind with an item.
      // With no atlases and 3 images it is 0, then 3, and phase becomes Images; later kinds no
      // longer find phase at Done.
      if (numItems > 0 && phase == Done) phase = kind;
    }
    // Counts of 1 keep later frames from counting again, and the positive fade skips the loading
    // step below.
    if (phase == Done) {
      // Nothing registered: fade out at once.
      numLoaded = numItems = 1;
      fade += FadeStep;
    }
  }

  const TwoFloats area = drawer->getDrawingAreaSize();
  const float cellWidth = area.x * 0.0625f;  // a sixteenth
  const float cellHeight = area.y / GridHeight;

  drawer->fillRect(TwoFloats(0, 0), area, colours[0], 1.0f);

  for (int row = 0; row < GridHeight; ++row) {
    for (int column = 0; column < GridWidth; ++column) {
      float& v = grid[row][column];
      const TwoFloats centre((column + 0.5f) * cellWidth, (row + 0.5f) * cellHeight);
      // The brightness v sets size, colour mix and opacity together: at 0.5 an 80 by 80 cell is
      // drawn 40 by 40 about its centre, half opaque, midway between the unlit and lit colours.
      const TwoFloats size(cellWidth * v, cellHeight * v);
      const ThreeFloats colour = (1.0f - v) * colours[2] + v * colours[1];
      drawer->fillRect(centre - size / 2.0f, size, colour, v);
      if (v > 0) v = std::max(v - DimStep, 0.0f);
    }
  }

  if (fade <= 0) {
    loadOneItem(drawer);
    // Counts the attempt, not the success, so an item that fails to load cannot hold up the end.
    ++numLoaded;
    if (phase == Done && numLoaded < numItems) {
      // The lists ended before the count (a folder lost entries meanwhile): the loading is over.
      OBW_LOG(L"LoadingScreen: Fewer resources than counted (" << numLoaded << L" of " << numItems
                                                               << L"); loading ends.");
      numLoaded = numItems;
    }
    if (numLoaded >= numItems) startFade();
    traceSpiral();
  }

  if (fade > 0) {
    drawer->fillRect(TwoFloats(0, 0), area, colours[3], fade);
    fade += FadeStep;
    // The new state is made inside this call; nothing may follow it.
    if (fade >= 1.0f) nextState(L"-start state-", L"");
  }
}

void LoadingScreen::startFade() {
  if (fade <= 0) fade += FadeStep;
}

// Walks from the old progress to the new share in steps of at most 0.02. With 5 items each load
// adds 0.2, about ten steps; with 200 items it adds 0.005, one short step. The min lands exactly
// on the target, which ends the loop.
void LoadingScreen::traceSpiral() {
  const float target = static_cast<float>(numLoaded) / static_cast<float>(numItems);
  while (progress < target) {
    progress = std::min(progress + SpiralStep, target);
    const float angle = progress * TwoPi * SpiralTurns;
    const int x = static_cast<int>(std::sin(angle) * progress * SpiralRadius + 8.0f);
    // At full progress the cosine is 1 and y is 4.41 + 4.5 = 8.91, cut to 8, the last row. A
    // radius of 4.5 would give row 9, outside the grid.
    const int y = static_cast<int>(std::cos(angle) * progress * SpiralRadius + 4.5f);
    assert(x >= 0 && x < GridWidth);
    assert(y >= 0 && y < GridHeight);
    grid[y][x] = 1.0f;
    // The four side neighbours gain half brightness. The cap at 1 matters because draw() would
    // paint a brighter cell larger than its place and give the unlit colour a negative weight.
    if (y > 0) grid[y - 1][x] = std::min(grid[y - 1][x] + 0.5f, 1.0f);
    if (y < GridHeight - 1) grid[y + 1][x] = std::min(grid[y + 1][x] + 0.5f, 1.0f);
    if (x > 0) grid[y][x - 1] = std::min(grid[y][x - 1] + 0.5f, 1.0f);
    if (x < GridWidth - 1) grid[y][x + 1] = std::min(grid[y][x + 1] + 0.5f, 1.0f);
    // Dimming after each step shapes the tail: the cell just lit ends at 0.98, and one lit ten
    // steps ago, counting its own, at about 0.8 unless it was lit again.
    for (int row = 0; row < GridHeight; ++row)
      for (int column = 0; column < GridWidth; ++column)
        if (grid[row][column] > 0) grid[row][column] = std::max(grid[row][column] - DimStep, 0.0f);
  }
}

void LoadingScreen::loadOneItem(boost::shared_ptr<Drawer>& drawer) {
  const ResourceManager& resources = getResourceManager();
  // Normally a no-op; it passes over folders that lost entries since they were counted.
  advancePhase();
  switch (phase) {
    case Atlases: {
      boost::shared_ptr<TextureAtlas> atlas = resources.getTextureAtlas(itemIndex);
      ImageLoader::ImageData image = decodeCompiledIn(atlas->imageData, atlas->imageDataSize, L"texture atlas");
      drawer->loadTextureAtlas(image.pixels, image.width, image.height, *atlas);
      ++itemIndex;
      break;
    }
    case Images: {
      boost::shared_ptr<SingleImage> single = resources.getSingleImage(itemIndex);
      const std::wstring name = single->getName();
      ImageLoader::ImageData image = decodeCompiledIn(single->imageData, single->imageDataSize, name);
      drawer->loadSingleImage(image.pixels, image.width, image.height, name);
      ++itemIndex;
      break;
    }
    case Folders: {
      const FilePath file = resources.getImageFolder(itemIndex).getChild(childIndex);
      ImageLoader loader;
      ImageLoader::ImageData image = loader.loadImage(file);
      drawer->loadSingleImage(image.pixels, image.width, image.height, file.getName());
      ++childIndex;
      break;
    }
    case Shaders: {
      boost::shared_ptr<Shader> shader = resources.getShaders(itemIndex);
      drawer->loadShader(shader->vertexShader, shader->fragmentShader, shader->name);
      ++itemIndex;
      break;
    }
    case Fonts: {
      boost::shared_ptr<Font> font = resources.getFont(itemIndex);
      drawer->loadFont(font->path.getName(), font->size, font->name);
      ++itemIndex;
      break;
    }
    case Sounds: {
      // Each getSound() call makes a new decoder, so the one checked here is the one handed to the
      // sounder.
      boost::shared_ptr<SoundFileLoader> decoder = resources.getSound(itemIndex);
      // A sound that cannot be decoded is skipped (and counted): the sounder needs a working decoder.
      if (!decoder) {
        OBW_LOG(L"LoadingScreen: No decoder for sound file: " << resources.getSoundPath(itemIndex).path);
      } else if (decoder->getFileLength() <= 0) {
        OBW_LOG(L"LoadingScreen: Could not open sound file: " << resources.getSoundPath(itemIndex).path);
      } else {
        sounder->loadSoundFileResource(decoder);
      }
      ++itemIndex;
      break;
    }
    case Done:
      return;  // the lists ended early; draw() ends the loading
    default:
      assert(0 && "LoadingScreen: unknown loading phase");
  }
  // Moving on at once lets draw() see Done in the same frame as the last load.
  advancePhase();
}

// Stays put while the cursor is on an existing item, so repeated calls do no harm. For folders
// itemIndex is the folder and childIndex the file: with folders of 0 and 3 files it skips the
// first and stops at file 0 of the second.
void LoadingScreen::advancePhase() {
  const ResourceManager& resources = getResourceManager();
  while (phase >= Atlases && phase < Done) {
    if (itemIndex < listLength(resources, phase)) {
      if (phase != Folders || childIndex < resources.getImageFolder(itemIndex).getNumChildren()) return;
      ++itemIndex;
      childIndex = 0;
      // The folder just passed may have been the last, so the list length is tested again.
      continue;
    }
    ++phase;
    itemIndex = 0;
    childIndex = 0;
  }
}

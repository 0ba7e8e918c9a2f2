// RecordingDrawer: records every Drawer call; loads free their buffers and register sizes only.
#include "support/RecordingDrawer.h"

#include "Orbwell/AppSettings.h"

// Stands in for a renderer: the drawing, loading and state operations append one Call to `calls`
// through record(), then fill only the fields their arguments map to, leaving the rest at their
// defaults. Image loads also register sizes in `images`, from which getInternalImageData answers,
// so code that looks up image sizes works without a graphics context. The const queries leave no
// record. Both sizes start as the given area until initialise replaces them.
RecordingDrawer::RecordingDrawer(TwoFloats drawingArea) : drawingAreaSize(drawingArea), windowSize(drawingArea) {}

// The returned reference points into `calls`, so it holds only until the next record() or clear();
// callers fill it at once and don't keep it.
RecordingDrawer::Call& RecordingDrawer::record(const std::wstring& op) {
  calls.push_back(Call());
  calls.back().op = op;
  return calls.back();
}

std::vector<RecordingDrawer::Call> RecordingDrawer::callsOf(const std::wstring& op) const {
  std::vector<Call> result;
  for (const Call& c : calls)
    if (c.op == op) result.push_back(c);
  return result;
}

// An empty name means no filter, so this cannot count just the calls whose name was empty.
int RecordingDrawer::count(const std::wstring& op, const std::wstring& name) const {
  int n = 0;
  for (const Call& c : calls)
    if (c.op == op && (name.empty() || c.name == name)) ++n;
  return n;
}

// The two sizes come from different sources: the window from the arguments, the drawing area from
// the settings as they stand at this call. They may therefore differ afterwards, unlike after
// construction.
void RecordingDrawer::initialise(int windowWidth, int windowHeight, const AppSettings& settings) {
  Call& c = record(L"initialise");
  c.value = windowWidth;
  c.value2 = windowHeight;
  windowSize = TwoFloats(float(windowWidth), float(windowHeight));
  drawingAreaSize = TwoFloats(float(settings.drawingAreaWidth), float(settings.drawingAreaHeight));
}

void RecordingDrawer::setFontRenderer(FontAtlas::Creator&) { record(L"setFontRenderer"); }

// Takes ownership of the pixels, which must come from new[]; a null buffer is recorded but
// registers no image. The first load of a name wins: a second one is recorded, yet the registered
// size stays until releaseImage.
void RecordingDrawer::loadSingleImage(unsigned char* pixels, int width, int height, const std::wstring& name) {
  Call& c = record(L"loadSingleImage");
  c.name = name;
  c.value = width;
  c.value2 = height;
  c.alpha = pixels ? 1.0f : 0.0f;  // whether a buffer came
  if (pixels && images.count(name) == 0) {
    Image image;
    image.size = TwoFloats(float(width), float(height));
    // A single image covers its whole texture, so its texture size is the full 1 by 1, in the same
    // fractions that atlas entries use.
    image.textureSize = TwoFloats(1, 1);
    images[name] = image;
  }
  delete[] pixels;
}

void RecordingDrawer::loadTextureAtlas(unsigned char* pixels, int width, int height, const TextureAtlas& atlas) {
  Call& c = record(L"loadTextureAtlas");
  // The atlas has no name of its own here, so the first entry's atlasName serves; the count check
  // keeps an empty atlas from being indexed.
  c.name = atlas.getNumImages() > 0 ? atlas.images[0].atlasName : L"";
  c.value = width;
  c.value2 = height;
  c.alpha = pixels ? 1.0f : 0.0f;
  if (pixels) {
    for (int i = 0; i < atlas.getNumImages(); ++i) {
      const AtlasImage& entry = atlas.images[i];
      // As with single images, a name already registered keeps its old data.
      if (images.count(entry.name)) continue;
      Image image;
      // Entry sizes are fractions of the atlas: an entry 0.25 wide in a buffer 512 wide registers
      // as 128 pixels.
      image.size = TwoFloats(entry.size.x * width, entry.size.y * height);
      image.texturePosition = entry.position;
      image.textureSize = entry.size;
      images[entry.name] = image;
    }
  }
  delete[] pixels;
}

// Releasing an unknown name is still recorded and erases nothing. For a known one, pointers handed
// out by getInternalImageData become invalid, and a later load may register the name afresh.
void RecordingDrawer::releaseImage(const std::wstring& name) {
  record(L"releaseImage").name = name;
  images.erase(name);
}

// Both sources are dropped and every load succeeds, so callers never take their failure path here.
bool RecordingDrawer::loadShader(const std::wstring&, const std::wstring&, const std::wstring& name) {
  record(L"loadShader").name = name;
  return true;
}

void RecordingDrawer::registerShaderParam(const std::wstring& name) { record(L"registerShaderParam").name = name; }
void RecordingDrawer::releaseShader(const std::wstring& name) { record(L"releaseShader").name = name; }

void RecordingDrawer::loadFont(const std::wstring& fontFileName, float size, const std::wstring& name) {
  Call& c = record(L"loadFont");
  c.name = name;
  // The font size travels in `alpha`, the record's general float field.
  c.alpha = size;
  // The two lists grow together, so equal indexes belong to the same load; releaseFont removes
  // nothing from them.
  fonts.push_back(name);
  fontFiles.push_back(fontFileName);
}

void RecordingDrawer::releaseFont(const std::wstring& name) { record(L"releaseFont").name = name; }
void RecordingDrawer::beginDrawing() { record(L"beginDrawing"); }
void RecordingDrawer::endDrawing() { record(L"endDrawing"); }

void RecordingDrawer::getScreenPixels(std::vector<unsigned char>& pixels) {
  record(L"getScreenPixels");
  // Three zero bytes for each window pixel, so a 1280 by 720 window yields 2,764,800 bytes. assign
  // also discards whatever the caller's vector held.
  pixels.assign(size_t(windowSize.x) * size_t(windowSize.y) * 3, 0);
}

void RecordingDrawer::useShader(const std::wstring& name) { record(L"useShader").name = name; }

void RecordingDrawer::setShaderParam(const std::wstring& name, float value) {
  Call& c = record(L"setShaderParam");
  c.name = name;
  c.alpha = value;
}

void RecordingDrawer::setBlendMode(int mode) { record(L"setBlendMode").value = mode; }
// Only the id is kept; the mode object is neither used nor stored.
void RecordingDrawer::registerCustomBlendMode(int id, CustomBlendMode*) { record(L"registerCustomBlendMode").value = id; }

void RecordingDrawer::drawImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& scale,
                                const ThreeFloats& colour, float alpha) {
  Call& c = record(L"drawImage");
  c.name = name;
  c.position = position;
  c.scale = scale;
  c.colour = colour;
  c.alpha = alpha;
}

void RecordingDrawer::drawRotImage(const std::wstring& name, const TwoFloats& position, float angle,
                                   const TwoFloats& pivot, const TwoFloats& scale, const ThreeFloats& colour,
                                   float alpha) {
  Call& c = record(L"drawRotImage");
  c.name = name;
  c.position = position;
  c.angle = angle;
  c.pivot = pivot;
  c.scale = scale;
  c.colour = colour;
  c.alpha = alpha;
}

void RecordingDrawer::drawSubImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& subPosition,
                                   const TwoFloats& subSize, const TwoFloats& scale, const ThreeFloats& colour,
                                   float alpha) {
  Call& c = record(L"drawSubImage");
  c.name = name;
  c.position = position;
  // The sub-image's origin goes into `pivot`, since `position` already holds the place on screen.
  c.pivot = subPosition;
  c.size = subSize;
  c.scale = scale;
  c.colour = colour;
  c.alpha = alpha;
}

void RecordingDrawer::drawTiledImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& size,
                                     const TwoFloats& textureOffset, const TwoFloats& textureSize,
                                     const ThreeFloats& colour, float alpha) {
  Call& c = record(L"drawTiledImage");
  c.name = name;
  c.position = position;
  c.size = size;
  // Texture offset and size borrow `pivot` and `scale`, so a test must read those two as texture
  // values for this operation.
  c.pivot = textureOffset;
  c.scale = textureSize;
  c.colour = colour;
  c.alpha = alpha;
}

void RecordingDrawer::drawText(const std::wstring& text, const std::wstring& font, const TwoFloats& position,
                               float lineWidth, TextLayout::Justification justification, float size,
                               const ThreeFloats& colour, float alpha) {
  Call& c = record(L"drawText");
  c.name = text;
  c.position = position;
  // Packs two unrelated numbers: x is the line width, y the font size.
  c.size = TwoFloats(lineWidth, size);
  c.value = justification;
  c.colour = colour;
  c.alpha = alpha;
  // The font name has no field in Call. Both drawText overloads append here, so entries line up
  // with the drawText and drawTextCached calls taken together; clear() does not empty this list.
  textFonts.push_back(font);
}

// Leaves the caller's layout untouched and records under its own operation name, so tests can tell
// which overload was used.
void RecordingDrawer::drawText(const std::wstring& text, const std::wstring& font, TextLayout&,
                               const TwoFloats& position, float lineWidth, TextLayout::Justification justification,
                               float size, const ThreeFloats& colour, float alpha) {
  Call& c = record(L"drawTextCached");
  c.name = text;
  c.position = position;
  c.size = TwoFloats(lineWidth, size);
  c.value = justification;
  c.colour = colour;
  c.alpha = alpha;
  textFonts.push_back(font);
}

void RecordingDrawer::drawLine(const std::wstring& image, const TwoFloats& start, const TwoFloats& end,
                               const ThreeFloats& colour, float alpha) {
  Call& c = record(L"drawLine");
  c.name = image;
  c.position = start;
  // Holds the end point itself, not the extent from the start.
  c.size = end;
  c.colour = colour;
  c.alpha = alpha;
}

void RecordingDrawer::drawConnectedLine(const std::wstring& image, const std::vector<TwoFloats>& points,
                                        const std::vector<float>& halfWidths, const std::vector<ThreeFloats>& colours,
                                        const std::vector<float>& alphas) {
  Call& c = record(L"drawConnectedLine");
  c.name = image;
  // The four vectors are copied as given, with no check that their lengths agree.
  c.points = points;
  c.widths = halfWidths;
  c.colours = colours;
  c.alphas = alphas;
}

void RecordingDrawer::fillRect(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& colour,
                               float alpha) {
  Call& c = record(L"fillRect");
  c.position = position;
  c.size = size;
  c.colour = colour;
  c.alpha = alpha;
}

void RecordingDrawer::fillGradient(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& topColour,
                                   const ThreeFloats& bottomColour, float topAlpha, float bottomAlpha) {
  Call& c = record(L"fillGradient");
  c.position = position;
  c.size = size;
  // Top comes first in both lists, so index 0 is the top edge and index 1 the bottom.
  c.colours = {topColour, bottomColour};
  c.alphas = {topAlpha, bottomAlpha};
}

void RecordingDrawer::translate(const TwoFloats& offset) { record(L"translate").position = offset; }
void RecordingDrawer::scale(const TwoFloats& factors) { record(L"scale").scale = factors; }

void RecordingDrawer::rotate(float angle, const TwoFloats& pivot) {
  Call& c = record(L"rotate");
  c.angle = angle;
  c.pivot = pivot;
}

void RecordingDrawer::setViewport(const TwoFloats& position, const TwoFloats& size) {
  Call& c = record(L"setViewport");
  c.position = position;
  c.size = size;
}

void RecordingDrawer::resetViewport() { record(L"resetViewport"); }
void RecordingDrawer::startFrameBufferDrawing() { record(L"startFrameBufferDrawing"); }
void RecordingDrawer::endFrameBufferDrawing() { record(L"endFrameBufferDrawing"); }
// A fixed name that is not registered in `images` by itself, so getInternalImageData answers null
// for it unless a load used the same name.
std::wstring RecordingDrawer::getFrameBufferImage() const { return L"-frame-buffer-image-"; }
// Denies every capability, so callers that ask take their fallback path.
bool RecordingDrawer::canSupport(GraphicsCapabilities) const { return false; }
const TwoFloats& RecordingDrawer::getDrawingAreaSize() const { return drawingAreaSize; }
const TwoFloats& RecordingDrawer::getWindowSize() const { return windowSize; }

// Null for an unknown name. The pointer goes into the map, so it survives the loading of other
// images but not the release of this one.
const Drawer::Image* RecordingDrawer::getInternalImageData(const std::wstring& name) const {
  auto it = images.find(name);
  return it == images.end() ? nullptr : &it->second;
}

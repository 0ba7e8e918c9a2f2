// RecordingDrawer: a Drawer for tests that draws nothing and records every call in order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Orbwell/drawing/Drawer.h"

class RecordingDrawer : public Drawer {
public:
  struct Call {
    std::wstring op;        // operation name, e.g. L"fillRect"; the caller-layout drawText is L"drawTextCached"
    std::wstring name;      // image, font, shader name, or the text of drawText
    TwoFloats position;     // position / start / offset / pivot-free placement
    TwoFloats size;         // size / end / sub-image size
    TwoFloats scale;        // scale factors
    TwoFloats pivot;
    float angle = 0;
    ThreeFloats colour;
    float alpha = 0;
    int value = 0;          // mode, width of loaded buffers, capability
    int value2 = 0;         // height of loaded buffers
    std::vector<TwoFloats> points;
    std::vector<float> widths;
    std::vector<ThreeFloats> colours;
    std::vector<float> alphas;
  };

  // drawingArea: what getDrawingAreaSize answers (also before initialise).
  explicit RecordingDrawer(TwoFloats drawingArea = TwoFloats(1280, 720));

  // Every recorded call, oldest first; clear() forgets them.
  std::vector<Call> calls;
  void clear() { calls.clear(); }
  // The calls of one operation, in order.
  std::vector<Call> callsOf(const std::wstring& op) const;
  // Number of calls of one operation (with the given name, when not empty).
  int count(const std::wstring& op, const std::wstring& name = L"") const;

  TwoFloats drawingAreaSize;
  TwoFloats windowSize;
  std::map<std::wstring, Image> images;  // registered by the load operations
  std::vector<std::wstring> fonts;       // names given to loadFont, in order
  std::vector<std::wstring> fontFiles;   // face names given to loadFont, in order
  std::vector<std::wstring> textFonts;   // font names given to drawText, in order

  void initialise(int windowWidth, int windowHeight, const AppSettings& settings) override;
  void setFontRenderer(FontAtlas::Creator& creator) override;
  void loadSingleImage(unsigned char* pixels, int width, int height, const std::wstring& name) override;
  void loadTextureAtlas(unsigned char* pixels, int width, int height, const TextureAtlas& atlas) override;
  void releaseImage(const std::wstring& name) override;
  bool loadShader(const std::wstring& vertexSource, const std::wstring& fragmentSource,
                  const std::wstring& name) override;
  void registerShaderParam(const std::wstring& name) override;
  void releaseShader(const std::wstring& name) override;
  void loadFont(const std::wstring& fontFileName, float size, const std::wstring& name) override;
  void releaseFont(const std::wstring& name) override;
  void beginDrawing() override;
  void endDrawing() override;
  void getScreenPixels(std::vector<unsigned char>& pixels) override;
  void useShader(const std::wstring& name) override;
  void setShaderParam(const std::wstring& name, float value) override;
  void setBlendMode(int mode) override;
  void registerCustomBlendMode(int id, CustomBlendMode* mode) override;
  void drawImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& scale,
                 const ThreeFloats& colour, float alpha) override;
  void drawRotImage(const std::wstring& name, const TwoFloats& position, float angle, const TwoFloats& pivot,
                    const TwoFloats& scale, const ThreeFloats& colour, float alpha) override;
  void drawSubImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& subPosition,
                    const TwoFloats& subSize, const TwoFloats& scale, const ThreeFloats& colour,
                    float alpha) override;
  void drawTiledImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& size,
                      const TwoFloats& textureOffset, const TwoFloats& textureSize, const ThreeFloats& colour,
                      float alpha) override;
  void drawText(const std::wstring& text, const std::wstring& font, const TwoFloats& position, float lineWidth,
                TextLayout::Justification justification, float size, const ThreeFloats& colour,
                float alpha) override;
  void drawText(const std::wstring& text, const std::wstring& font, TextLayout& layout, const TwoFloats& position,
                float lineWidth, TextLayout::Justification justification, float size, const ThreeFloats& colour,
                float alpha) override;
  void drawLine(const std::wstring& image, const TwoFloats& start, const TwoFloats& end, const ThreeFloats& colour,
                float alpha) override;
  void drawConnectedLine(const std::wstring& image, const std::vector<TwoFloats>& points,
                         const std::vector<float>& halfWidths, const std::vector<ThreeFloats>& colours,
                         const std::vector<float>& alphas) override;
  void fillRect(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& colour, float alpha) override;
  void fillGradient(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& topColour,
                    const ThreeFloats& bottomColour, float topAlpha, float bottomAlpha) override;
  void translate(const TwoFloats& offset) override;
  void scale(const TwoFloats& factors) override;
  void rotate(float angle, const TwoFloats& pivot) override;
  void setViewport(const TwoFloats& position, const TwoFloats& size) override;
  void resetViewport() override;
  void startFrameBufferDrawing() override;
  void endFrameBufferDrawing() override;
  std::wstring getFrameBufferImage() const override;
  bool canSupport(GraphicsCapabilities capability) const override;
  const TwoFloats& getDrawingAreaSize() const override;
  const TwoFloats& getWindowSize() const override;
  const Image* getInternalImageData(const std::wstring& name) const override;

private:
  Call& record(const std::wstring& op);
};

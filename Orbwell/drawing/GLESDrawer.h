// GLESDrawer: the Drawer on GLSL 1.20 shader programs, vertex buffers and vertex array objects.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/drawing/DrawingArea.h"
#include "Orbwell/drawing/FontRegistry.h"
#include "Orbwell/drawing/GLMatrix.h"
#include "Orbwell/drawing/ImageRegistry.h"

struct GLExtensions;

class GLESDrawer : public Drawer, public TextLayout::MissingGlyphCallback {
public:
  // OpenGL names are held as unsigned int (GLuint) and int (GLint), so this header needs no GL header.
  // Every image is a triangle strip of four vertices (top-left, bottom-left, top-right, bottom-right),
  // each x, y in pixels from the image's top-left corner and u, v.
  struct ESImage : public Drawer::Image {
    unsigned int texture = 0;
    unsigned int vertexArray = 0;   // images of one atlas share one vertex array, buffer and texture
    unsigned int vertexBuffer = 0;
    int firstVertex = 0;            // the quad's first vertex in that buffer
    bool upsideDown = false;        // texture rows run from the bottom up (the off-screen target)
  };
  struct ShaderInternal {
    unsigned int program = 0;
    int projectionLocation = -1;       // "obwProjectionMatrix"
    int modelviewLocation = -1;        // "obwModelviewMatrix"
    int colourLocation = -1;           // "obwColour"
    int baseTextureLocation = -1;      // "obwBaseTexture"
    int textureExistsLocation = -1;    // "obwTextureExists"
    int useVertexColourLocation = -1;  // "obwUseVertexColour"
    std::map<std::wstring, int> params;  // float uniforms registered by name
  };
  using FontInternal = FontRegistry::Font;
  // The text cache's entry for one caller-owned TextLayout: the quads of all its glyphs at size 1,
  // six vertices a glyph, grouped by texture.
  struct TextLayoutData {
    struct TextureData {
      unsigned int texture = 0;
      int first = 0;  // first vertex of the group
      int count = 0;  // its vertices
    };
    unsigned int vertexArray = 0;
    unsigned int vertexBuffer = 0;
    int idleFrames = 0;               // frame ends since it was last drawn
    std::vector<TextureData> groups;  // ascending texture name
  };

  // The compiled-in line image (an 8 x 8 white PNG, soft at the left and right edges).
  static const unsigned char* line_png;
  // The compiled-in default program, GLSL 1.20.
  static const wchar_t* const defaultVertexShader;
  static const wchar_t* const defaultFragmentShader;
  // The default program's name; useShader("") selects it.
  static constexpr const wchar_t* defaultShader = L"-default-shader-";
  // A cached layout not drawn for more frame ends than this is dropped (30 s at 60 frames a second).
  static constexpr int cacheExpiryFrames = 1800;

  // No OpenGL call: a 1280 x 720 area until initialise.
  GLESDrawer();
  // Frees the records; deletes no OpenGL object (the context goes with the window).
  ~GLESDrawer() override;
  GLESDrawer(const GLESDrawer&) = delete;
  GLESDrawer& operator=(const GLESDrawer&) = delete;

  // Whether the current context offers what the drawer calls (GL 2.0 shaders, buffers, vertex array
  // objects) and builds the default program. Logs nothing and leaves no GL object behind. Needs a
  // current context; main thread.
  static bool isSupported();
  // The version and extension part of isSupported, from the GL_VERSION and GL_EXTENSIONS strings.
  static bool isSupportedBy(const char* version, const char* extensions);
  // Whether the current context compiles and links the two sources with the drawer's attribute
  // bindings. Logs nothing; deletes what it made. Needs GL 2.0 shaders.
  static bool canBuildProgram(const std::wstring& vertexSource, const std::wstring& fragmentSource);

  // Set-up, on the current context: makes "-default-shader-" current, the shared vertex arrays, the
  // off-screen target (when frame buffers are supported) and "-default-line-". On a context that
  // isSupported() turns down it completes without the missing entry points (none is called), with
  // no program current, and the draws then show nothing.
  void initialise(int windowWidth, int windowHeight, const AppSettings& settings) override;
  // Shaders and FrameBuffer: GL 2.0 with the entry points found; VertexArrayObjects: GL 3.0 or
  // "GL_ARB_vertex_array_object". From initialise's context; before initialise from the current
  // context (false without one).
  bool canSupport(GraphicsCapabilities capability) const override;
  const TwoFloats& getDrawingAreaSize() const override { return drawingAreaSize; }
  const TwoFloats& getWindowSize() const override { return windowSize; }
  // Ignored: fonts are always built by FreetypeFontAtlas::creator.
  void setFontRenderer(FontAtlas::Creator& creator) override;

  // Resources. Every image gets a texture and a quad; a name already registered keeps its first
  // image (the new buffer is freed, no texture made).
  void loadSingleImage(unsigned char* pixels, int width, int height, const std::wstring& name) override;
  // One texture, one vertex array and one buffer for all entries; an atlas without entries is
  // refused (its buffer freed).
  void loadTextureAtlas(unsigned char* pixels, int width, int height, const TextureAtlas& atlas) override;
  // Deletes the texture, and the vertex arrays and buffers of every image on it and of every cached
  // layout drawn from it (such a layout is cached anew at its next draw).
  void releaseImage(const std::wstring& name) override;
  const Image* getInternalImageData(const std::wstring& name) const override;
  // "-frame-buffer-image-": recorded with texture position (0, 0) and size (1, 1), its quad turned
  // so that drawImage shows it upright.
  std::wstring getFrameBufferImage() const override;
  // A name already registered keeps its first font.
  void loadFont(const std::wstring& fontFileName, float size, const std::wstring& name) override;
  // Releases the font's glyph images, each with its whole texture (every texture made for the font,
  // also for its missing glyphs), and forgets the font.
  void releaseFont(const std::wstring& name) override;
  // Renders a glyph the font lacks into its atlas texture (or a new one) and registers its image
  // with a quad of its own; the metrics' end when the glyph cannot be had.
  std::map<wchar_t, GlyphMetrics>::iterator loadMissingGlyph(wchar_t character,
                                                             std::map<wchar_t, GlyphMetrics>& metrics,
                                                             const std::wstring& fontName) override;

  // Shader programs, linked with obwVertexPosition at 0, obwBaseTexCoords at 1, obwVertexColour at 2.
  // False, registering nothing and deleting what was made, when shaders are unsupported, a source
  // does not compile or the program does not link (every message and info log is logged).
  bool loadShader(const std::wstring& vertexSource, const std::wstring& fragmentSource,
                  const std::wstring& name) override;
  // "" selects "-default-shader-"; a name not registered is refused (logged). Sends the program the
  // current projection; the modelview goes with its next draw.
  void useShader(const std::wstring& name) override;
  // Looks the float uniform up in the current program.
  void registerShaderParam(const std::wstring& name) override;
  // A name not registered for the current shader sets nothing.
  void setShaderParam(const std::wstring& name, float value) override;
  // Releasing the current shader makes "-default-shader-" current first; "-default-shader-" itself
  // is not released.
  void releaseShader(const std::wstring& name) override;

  // Frames and state. beginDrawing resets the modelview.
  void beginDrawing() override;
  // Also ages the text cache and drops the entries not drawn for cacheExpiryFrames frame ends.
  void endDrawing() override;
  void getScreenPixels(std::vector<unsigned char>& pixels) override;
  void setBlendMode(int mode) override;
  void registerCustomBlendMode(int id, CustomBlendMode* mode) override;
  // The viewport operations send the projection to the current program.
  void setViewport(const TwoFloats& position, const TwoFloats& size) override;
  void resetViewport() override;
  // Draws into the target with the window's projection: it holds the area's bottom row first. Also
  // resets the modelview to identity (the immediate drawer keeps its current transform).
  void startFrameBufferDrawing() override;
  void endFrameBufferDrawing() override;
  // The transforms multiply onto the modelview, which the next draw sends to the current program.
  void translate(const TwoFloats& offset) override;
  void scale(const TwoFloats& factors) override;
  void rotate(float angle, const TwoFloats& pivot) override;

  // Drawing from an image's own quad, placed by the modelview.
  void drawImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& scale,
                 const ThreeFloats& colour, float alpha) override;
  // The pivot in the image's own unscaled pixels.
  void drawRotImage(const std::wstring& name, const TwoFloats& position, float angle, const TwoFloats& pivot,
                    const TwoFloats& scale, const ThreeFloats& colour, float alpha) override;
  // Laid out anew and drawn glyph by glyph with drawImage.
  void drawText(const std::wstring& text, const std::wstring& font, const TwoFloats& position, float lineWidth,
                TextLayout::Justification justification, float size, const ThreeFloats& colour,
                float alpha) override;
  // The line image's quad stretched to a band 8 units wide.
  void drawLine(const std::wstring& image, const TwoFloats& start, const TwoFloats& end,
                const ThreeFloats& colour, float alpha) override;

  // Drawing from the unit quad, scaled onto the rectangle.
  // Sets the texture's wrap mode to repeat on its first tiled draw; it keeps that mode afterwards.
  // Texture coordinates count from the top also on the off-screen target.
  void drawTiledImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& size,
                      const TwoFloats& textureOffset, const TwoFloats& textureSize, const ThreeFloats& colour,
                      float alpha) override;
  void fillRect(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& colour, float alpha) override;
  void fillGradient(const TwoFloats& position, const TwoFloats& size, const ThreeFloats& topColour,
                    const ThreeFloats& bottomColour, float topAlpha, float bottomAlpha) override;
  // The part's texture coordinates (counted from the top also on the off-screen target).
  void drawSubImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& subPosition,
                    const TwoFloats& subSize, const TwoFloats& scale, const ThreeFloats& colour,
                    float alpha) override;

  // Drawing from the connected-line vertex array: the band runs from the first point to the
  // third-last, each point's edge along the normal of the segment leaving it.
  void drawConnectedLine(const std::wstring& image, const std::vector<TwoFloats>& points,
                         const std::vector<float>& halfWidths, const std::vector<ThreeFloats>& colours,
                         const std::vector<float>& alphas) override;

  // Drawing from the text cache: the layout is laid out at size 1 and cached by its address; size
  // then scales the cached quads.
  void drawText(const std::wstring& text, const std::wstring& font, TextLayout& layout,
                const TwoFloats& position, float lineWidth, TextLayout::Justification justification, float size,
                const ThreeFloats& colour, float alpha) override;

  // Test and diagnostics aids. The texture name behind a registered image, 0 when none.
  unsigned int getTexture(const std::wstring& name) const;
  // The font record, or null.
  const FontInternal* getFont(const std::wstring& name) const;
  const std::wstring& getCurrentShader() const { return currentShader; }
  // The text cache: its number of entries, and the entry of a layout (null when none).
  std::size_t getCachedTextLayoutCount() const { return cachedTextLayoutData.size(); }
  const TextLayoutData* getCachedTextLayoutData(const TextLayout* layout) const;

private:
  class FontTextures;

  static constexpr const wchar_t* logPrefix = L"GLESDrawer: ";

  // A vertex array and the one buffer its attributes read.
  struct QuadArray {
    unsigned int vertexArray = 0;
    unsigned int vertexBuffer = 0;
  };

  // The steps of initialise that are this drawer's own, in its order.
  void loadDefaultShader();
  void makeFillShader();
  void makeFillArray();
  void makeSubImageArray();
  void makeLineArray();
  void makeOffScreenTarget();
  void setProjectionAndBlending();

  // Vertex arrays and buffers. A new vertex array, bound (recorded by endVertexArray).
  unsigned int beginVertexArray();
  // Binds vertex array 0 again.
  void endVertexArray();
  // A new buffer holding the floats (nothing for none), left bound to the array target.
  unsigned int newArrayBuffer(const float* data, std::size_t floats, unsigned int usage);
  // Gives the buffer new contents; binds it to the array target first, since a vertex array does
  // not capture that binding.
  void respecifyBuffer(unsigned int buffer, const float* data, std::size_t floats, unsigned int usage);
  // Enables the attribute of the bound vertex array over the buffer bound to the array target.
  void enableAttribute(int attribute, int components, int strideFloats, int offsetFloats);
  // A vertex array over a new buffer of x, y, u, v vertices.
  QuadArray makeQuadArray(const std::vector<float>& vertices, unsigned int usage);
  // A record of the image on the texture, drawn from those arrays.
  static ESImage onArrays(const Drawer::Image& image, unsigned int texture, const QuadArray& arrays);
  // A record on the texture with a quad array of its own.
  ESImage makeImage(const Drawer::Image& image, unsigned int texture, unsigned int usage, bool upsideDown = false);
  // Deletes the vertex array and its buffer and forgets them as bound.
  void deleteQuadArray(const QuadArray& arrays);
  // Deletes a texture and forgets it as bound or repeating, and the text cache's entries on it.
  void deleteTexture(unsigned int texture);
  // A vertex array over the unit quad's positions and a new buffer (valuesBuffer) holding the four
  // vertices' values of one more attribute.
  unsigned int makeUnitQuadArray(int attribute, int components, const float* values, unsigned int& valuesBuffer);
  // The connected-line vertices for at least that many points, and texture coordinates for them.
  void growLineData(std::size_t points);
  void writeLineTexCoords(std::size_t points);

  // Drawing state. The current shader's record (asserted to exist).
  ShaderInternal& shader();
  // Makes the record's program current; it is sent every uniform afresh.
  void makeCurrent(ShaderInternal& record);
  void setUniform(int location, float value);
  // The premultiplied colour, unless the program has it already.
  void setColour(const ThreeFloats& colour, float alpha);
  // The modelview, unless the program has it already; every draw sends it first.
  void sendModelview();
  void sendProjection();
  void loadOrthoProjection(float right, float bottom);
  // Binds the texture when it is not bound yet, and then sets "obwTextureExists" to 1.
  void bindTexture(unsigned int texture);
  void bindVertexArray(unsigned int vertexArray);
  const ESImage* findLineImage(const std::wstring& name) const;
  // Binds the image's texture and draws four vertices of the vertex array from the first, in the
  // colour, and restores the modelview (which the caller pushed and placed).
  void drawQuad(unsigned int texture, unsigned int vertexArray, int firstVertex, const ThreeFloats& colour,
                float alpha);
  // The unit quad scaled onto the rectangle, untextured, in the colour (or, without one, the fill
  // colour buffer's vertex colours). In a colour while the default program is current: with
  // fillShader.
  void drawFill(const TwoFloats& position, const TwoFloats& size, const ThreeFloats* colour, float alpha);
  // drawFill's part on fillShader: the placed modelview and the colour go to that program only, and
  // the default program is current again afterwards.
  void drawFillWithFillShader(const ThreeFloats& colour, float alpha);
  // Writes the texture coordinates of the unit quad's four vertices.
  void writeSubImageTexCoords(const float (&texCoords)[8]);

  // The text cache.
  void createTextLayoutData(TextLayout* layout, const std::vector<TextLayout::GlyphPos>& glyphs);
  void drawCachedTextLayout(TextLayoutData& data, const TwoFloats& position, float size, const ThreeFloats& colour,
                            float alpha);
  void ageTextCache();
  // Drops every entry drawn from the texture (which is being deleted); a layout drawn again is
  // rebuilt from the glyphs it holds.
  void dropCachedTextUsing(unsigned int texture);
  // Six vertices of the glyph's image at its layout position.
  static void appendGlyph(std::vector<float>& vertices, const ESImage& image, const TwoFloats& at);

  TwoFloats drawingAreaSize{1280, 720};
  TwoFloats windowSize{1280, 720};
  DrawingArea::Viewport viewport;
  ImageRegistry<ESImage> images;
  std::map<std::wstring, ShaderInternal> shaders;
  // What fillRect draws with while the default program is current: the default program's colour
  // rule for an untextured draw in one colour, without its texture lookups, which a software
  // rasteriser pays for on every pixel of the large fills. Not a registered shader; program 0 (fills
  // use the current program) when it could not be built or the default program did not load.
  ShaderInternal fillShader;
  bool fillShaderProjectionStale = true;  // the projection changed since fillShader last received it
  // Whether the blend state lets an opaque source replace the destination exactly (one or source
  // alpha, and one minus source alpha, added): fillRect then draws an opaque colour unblended.
  bool opaqueReplaces = false;
  // Whether blending is on: initialise switches it on, a custom blend mode may switch it off (read
  // back once after its apply); the unblended fill switches it back on only when it was on.
  bool blendEnabled = false;
  FontRegistry fonts{logPrefix};
  GLMatrix projection;
  GLMatrix modelview;
  int positionAttribute = 0;
  int colourAttribute = 2;
  int texCoordAttribute = 1;
  unsigned int subImageVertexArray = 0;
  unsigned int subImageTexCoordBuffer = 0;
  unsigned int lineVertexArray = 0;
  unsigned int lineVertexBuffer = 0;
  unsigned int lineTexCoordBuffer = 0;
  std::vector<float> lineVertexData;  // 12 floats a connected-line point: two vertices x, y, r, g, b, a
  unsigned int fillVertexArray = 0;
  unsigned int fillColourBuffer = 0;
  TextLayout textLayout;
  std::map<const TextLayout*, TextLayoutData> cachedTextLayoutData;
  unsigned int frameBuffer = 0;
  unsigned int boundTexture = 0;
  unsigned int boundVertexArray = 0;
  std::wstring currentShader;
  ShaderInternal* current = nullptr;        // the record of currentShader (map nodes stay put)
  ShaderInternal* defaultRecord = nullptr;  // the record of "-default-shader-", once loaded
  // What the current program has received: whether the modelview as it is now, and which colour.
  struct SentUniforms {
    bool modelview = false;
    bool colour = false;
    float rgba[4] = {0, 0, 0, 0};
  };
  SentUniforms sent;
  FontAtlas::Creator* fontRenderer = nullptr;  // FreetypeFontAtlas::creator
  std::map<int, CustomBlendMode*> customBlendModes;
  bool linearFiltering = true;
  int linePngSize = 0;
  // Entry points beyond OpenGL 1.1: loaded by initialise, or before it by canSupport.
  std::unique_ptr<GLExtensions> gl;
  std::set<unsigned int> repeatingTextures;  // textures whose wrap mode drawTiledImage set to repeat
  std::unique_ptr<FontTextures> fontTextures;  // the GL side of `fonts`
};

// Checks the game's data files: the compiled-in PNGs, the line image, the title font and the seven sounds.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The prefix of each data file path below, joined with a leading slash, so the tests find the
// files whatever the working directory is. The build has to define the macro as a string.
const std::string Source = ORBWELL_SOURCE_DIR;

// ------------------------------------------------------------------ images

struct Rgba {
    unsigned char r, g, b, a;
};

// A decoded image as plain RGBA, independent of the surface's pixel layout.
struct Image {
    // Stays 0 x 0 with no pixels when decoding fails, which is why the tests check the size before
    // they call at().
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    // Rows are stored one after another with no padding: in the 1024-wide atlas, pixel (298, 1) is
    // element 1 * 1024 + 298 = 1322. There is no bounds check, so callers keep x and y inside the
    // image.
    const Rgba& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Returns false only when the file cannot be loaded. A wrong pixel format is recorded as a test
// failure but the pixels are still copied, so a true result does not mean that the format checks
// passed.
bool decodePng(const std::string& path, Image& out) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        ADD_FAILURE() << "IMG_Load failed for " << path << ": " << IMG_GetError();
        return false;
    }
    EXPECT_EQ(surface->format->BytesPerPixel, 4) << path << " did not decode with an alpha channel";
    EXPECT_NE(surface->format->Amask, 0u) << path;
    out.width = surface->w;
    out.height = surface->h;
    out.pixels.resize(static_cast<size_t>(surface->w) * surface->h);
    // SDL allows direct access to the pixels of some surfaces only between lock and unlock, so the
    // copy loop runs inside this pair.
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        // The pitch is the row length in bytes and may exceed width * 4, so the offset is applied
        // to a byte pointer first and the result is then read as 32-bit pixels.
        const Uint32* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            Rgba& p = out.pixels[static_cast<size_t>(y) * surface->w + x];
            // The surface's own masks and shifts pick out the channels, so the same four values
            // result on either byte order.
            SDL_GetRGBA(row[x], surface->format, &p.r, &p.g, &p.b, &p.a);
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}

// A file that cannot be opened gives an empty vector, not an error. Callers notice it by checking
// the size before they index into the bytes.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// PNG stores its integers most significant byte first: 00 00 04 00 reads as 4 * 256 = 1024. Each
// byte is widened to unsigned 32 bits before the shift, so a first byte of 0x80 or more does not
// run into a sign bit.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

struct PngFile {
    const char* path;  // from the repository root
    int width;
    int height;
};

// Each size is compared twice, with the raw header bytes and with the decoded surface. An image
// redrawn at another size needs its row changed here.
const PngFile Pngs[] = {
    {"src/images/MainAtlas.png", 1024, 256},
    {"src/images/TailImage.png", 32, 8},
    {"src/images/BackgroundBar.png", 256, 1024},
    {"Orbwell/drawing/line.png", 8, 8},
};

// The header itself, not just what a tolerant decoder makes of it: the engine's loader expects exactly this.
TEST(DataFilesTest, PngHeadersAre8BitRgbaNotInterlaced) {
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const PngFile& f : Pngs) {
        SCOPED_TRACE(f.path);
        std::vector<unsigned char> bytes = readFile(Source + "/" + f.path);
        // 33 bytes are the 8-byte signature plus the whole IHDR chunk: length 4, type 4, data 13,
        // checksum 4. Stopping here on a short or absent file keeps the fixed offsets below, up to
        // 28, in range.
        ASSERT_GE(bytes.size(), 33u);
        EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
        // The chunk length sits at offset 8, its type at 12 and its data from 16: width, height,
        // bit depth at 24, colour type at 25, compression at 26, filter at 27 and interlace at 28.
        EXPECT_EQ(bigEndian32(&bytes[8]), 13u);
        EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
        EXPECT_EQ(bigEndian32(&bytes[16]), uint32_t(f.width));
        EXPECT_EQ(bigEndian32(&bytes[20]), uint32_t(f.height));
        EXPECT_EQ(bytes[24], 8) << "bit depth";
        EXPECT_EQ(bytes[25], 6) << "colour type (RGBA)";
        EXPECT_EQ(bytes[28], 0) << "interlace method";
        Image image;
        ASSERT_TRUE(decodePng(Source + "/" + f.path, image));
        EXPECT_EQ(image.width, f.width);
        EXPECT_EQ(image.height, f.height);
    }
}

// Position and size in atlas pixels. The right and bottom ends are exclusive: x = 0 with w = 297
// covers columns 0 to 296.
struct AtlasRect {
    const char* name;
    int x, y, w, h;
};

// Neighbouring rectangles keep one empty pixel between them: OctagonSegment ends at column 296 and
// Star0 starts at 298, and the second row starts at 178, below the 177 rows of Star0. Alpha that
// spills into such a gap fails the coverage test.
const AtlasRect Atlas[] = {
    {"OctagonSegment", 0, 0, 297, 144}, {"Star0", 298, 0, 177, 177},      {"Star1", 476, 0, 164, 164},
    {"TriangleBack", 641, 0, 89, 89},   {"TriangleTop", 731, 0, 89, 89},  {"SquareBack", 821, 0, 73, 73},
    {"SquareTop", 895, 0, 73, 73},      {"Circle", 969, 0, 51, 51},       {"TriangleTailEnd", 0, 178, 34, 34},
    {"Blob", 35, 178, 32, 32},          {"ScoreDot", 68, 178, 30, 30},
};

// The names are compared by content. An unknown name gives nullptr, which the tests turn into a
// fatal failure before using the result.
const AtlasRect* findRect(const std::string& name) {
    for (const AtlasRect& r : Atlas)
        if (name == r.name) return &r;
    return nullptr;
}

class MainAtlasTest : public ::testing::Test {
protected:
    // The atlas is decoded once for the whole suite and then only read. The result is not checked
    // here because a failed decode leaves the width at 0, and each test of the fixture asserts the
    // width first.
    static void SetUpTestSuite() { decodePng(Source + "/src/images/MainAtlas.png", atlas); }
    static Image atlas;
};
Image MainAtlasTest::atlas;

TEST_F(MainAtlasTest, CoverageStaysInsideTheRectanglesAndIsWhite) {
    ASSERT_EQ(atlas.width, 1024);
    ASSERT_EQ(atlas.height, 256);
    // Bad pixels are counted and reported once, since a check per pixel could print a message for
    // each of the 1024 * 256 = 262144 pixels.
    int outside = 0, tinted = 0;
    for (int y = 0; y < atlas.height; ++y) {
        for (int x = 0; x < atlas.width; ++x) {
            const Rgba& p = atlas.at(x, y);
            // Fully transparent pixels may lie anywhere and have any colour; even an alpha of 1
            // makes a pixel count.
            if (p.a == 0) continue;
            bool inside = std::any_of(std::begin(Atlas), std::end(Atlas), [&](const AtlasRect& r) {
                return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            });
            if (!inside) ++outside;
            if (p.r != 255 || p.g != 255 || p.b != 255) ++tinted;
        }
    }
    EXPECT_EQ(outside, 0) << "pixels with alpha outside every rectangle";
    EXPECT_EQ(tinted, 0) << "pixels with alpha whose colour is not white";
}

// Each sub-image's shape: pixels (in the sub-image's own coordinates) that must be opaque or transparent.
struct Probe {
    // Must match a name in Atlas. The coordinates are added to that rectangle's origin: Star0 at
    // (88, 10) is read from atlas pixel (298 + 88, 10) = (386, 10).
    const char* image;
    int x, y;
    // True demands an alpha of exactly 255 and false exactly 0, so a probe must stay clear of the
    // partly covered pixels along an edge.
    bool opaque;
    const char* what;
};

// Opaque and transparent probes work together to tell similar shapes apart: Star0 is filled near
// the top of its vertical axis, while Star1 is empty there. The SquareTop probes walk inward
// through margin, outline, gap and core.
const Probe Probes[] = {
    {"OctagonSegment", 148, 72, true, "centre"},
    {"OctagonSegment", 6, 1, true, "long top edge, left end"},
    {"OctagonSegment", 290, 1, true, "long top edge, right end"},
    {"OctagonSegment", 3, 140, false, "bottom-left corner, outside the slanted side"},
    {"OctagonSegment", 293, 140, false, "bottom-right corner, outside the slanted side"},
    {"OctagonSegment", 148, 142, true, "short bottom edge"},
    {"Star0", 88, 88, true, "centre"},
    {"Star0", 88, 10, true, "upper point on the axis"},
    {"Star0", 10, 88, true, "left point on the axis"},
    {"Star0", 138, 39, true, "upper-right point on the diagonal"},
    {"Star0", 107, 42, false, "notch between two points"},
    {"Star0", 5, 5, false, "corner"},
    {"Star1", 82, 82, true, "centre"},
    {"Star1", 82, 10, false, "on the vertical axis, between two points"},
    {"Star1", 10, 82, false, "on the horizontal axis, between two points"},
    {"Star1", 108, 17, true, "point 22.5 degrees off the vertical"},
    {"TriangleBack", 44, 53, true, "pivot"},
    {"TriangleBack", 44, 8, true, "below the apex"},
    {"TriangleBack", 44, 76, true, "above the base"},
    {"TriangleBack", 44, 82, false, "below the base"},
    {"TriangleBack", 3, 3, false, "top-left corner"},
    {"TriangleBack", 85, 3, false, "top-right corner"},
    {"TriangleTop", 44, 53, true, "filled core at the pivot"},
    {"TriangleTop", 44, 76, true, "outline along the base"},
    {"TriangleTop", 44, 72, false, "gap above the base outline"},
    {"TriangleTop", 44, 82, false, "below the base"},
    {"SquareBack", 36, 36, true, "centre"},
    {"SquareBack", 3, 3, true, "first filled pixel, 3 in"},
    {"SquareBack", 69, 69, true, "last filled pixel"},
    {"SquareBack", 2, 36, false, "margin"},
    {"SquareBack", 70, 70, false, "margin"},
    {"SquareTop", 0, 36, false, "1-pixel margin"},
    {"SquareTop", 1, 36, true, "outline, outer pixel"},
    {"SquareTop", 4, 36, true, "outline, inner pixel"},
    {"SquareTop", 6, 36, false, "gap"},
    {"SquareTop", 36, 7, false, "gap"},
    {"SquareTop", 9, 9, true, "core corner"},
    {"SquareTop", 36, 36, true, "core centre"},
    {"SquareTop", 66, 36, false, "gap"},
    {"SquareTop", 70, 36, true, "outline"},
    {"SquareTop", 72, 36, false, "margin"},
    {"Circle", 25, 25, true, "centre"},
    {"Circle", 25, 2, true, "ring"},
    {"Circle", 48, 25, true, "ring"},
    {"Circle", 25, 5, false, "gap between ring and disc"},
    {"Circle", 45, 25, false, "gap between ring and disc"},
    {"Circle", 25, 8, true, "disc edge"},
    {"Circle", 0, 0, false, "corner"},
    {"TriangleTailEnd", 17, 17, true, "centre"},
    {"TriangleTailEnd", 2, 17, true, "near the edge"},
    {"TriangleTailEnd", 0, 17, false, "margin"},
    {"TriangleTailEnd", 3, 3, false, "corner"},
    {"Blob", 16, 16, true, "centre"},
    {"Blob", 1, 1, false, "corner"},
    {"ScoreDot", 15, 15, true, "centre"},
    {"ScoreDot", 1, 15, true, "near the edge"},
    {"ScoreDot", 0, 15, false, "outside the 28-pixel disc"},
    {"ScoreDot", 3, 3, false, "corner"},
};

TEST_F(MainAtlasTest, ShapesSitWhereTheTablePutsThem) {
    ASSERT_EQ(atlas.width, 1024);
    for (const Probe& p : Probes) {
        const AtlasRect* r = findRect(p.image);
        ASSERT_NE(r, nullptr) << p.image;
        // Past the right or bottom end a probe would read a gap or a neighbouring shape and could
        // pass by accident, so a mistake in the table is reported as such.
        ASSERT_TRUE(p.x < r->w && p.y < r->h) << p.image << " probe outside its rectangle";
        int alpha = atlas.at(r->x + p.x, r->y + p.y).a;
        if (p.opaque)
            EXPECT_EQ(alpha, 255) << p.image << " (" << p.x << ", " << p.y << ") " << p.what;
        else
            EXPECT_EQ(alpha, 0) << p.image << " (" << p.x << ", " << p.y << ") " << p.what;
    }
}

// Symmetric shapes must be symmetric: a shifted or lopsided drawing shows as a mismatch with the mirror image.
TEST_F(MainAtlasTest, SymmetricShapesMirror) {
    ASSERT_EQ(atlas.width, 1024);
    struct Mirror {
        const char* image;
        // False for the shapes whose top and bottom differ by design, such as the triangles; those
        // are compared left to right only.
        bool vertical;  // also mirror top to bottom
    };
    const Mirror mirrors[] = {{"OctagonSegment", false}, {"Star0", true},      {"Star1", true},
                              {"TriangleBack", false},   {"TriangleTop", false}, {"SquareBack", true},
                              {"SquareTop", true},       {"Circle", true},      {"TriangleTailEnd", true},
                              {"Blob", true},            {"ScoreDot", true}};
    for (const Mirror& m : mirrors) {
        const AtlasRect* r = findRect(m.image);
        ASSERT_NE(r, nullptr);
        // Keeps the largest alpha difference found in the shape, so each shape gives one result
        // and a single bad pixel is enough to fail it.
        int worst = 0;
        for (int y = 0; y < r->h; ++y)
            for (int x = 0; x < r->w; ++x) {
                int a = atlas.at(r->x + x, r->y + y).a;
                // The mirror of column x is w - 1 - x: in the 177-wide Star0, column 0 pairs with
                // 176 and column 88 with itself. Alpha is promoted to int before the subtraction,
                // so a negative difference survives until abs.
                worst = std::max(worst, std::abs(a - atlas.at(r->x + r->w - 1 - x, r->y + y).a));
                if (m.vertical) worst = std::max(worst, std::abs(a - atlas.at(r->x + x, r->y + r->h - 1 - y).a));
            }
        // A pixel or two of rounding in the supersampled edges is fine; a misplaced shape differs by far more.
        EXPECT_LE(worst, 8) << m.image;
    }
}

TEST_F(MainAtlasTest, BlobHasItsSoftEdge) {
    ASSERT_EQ(atlas.width, 1024);
    const AtlasRect* r = findRect("Blob");
    ASSERT_NE(r, nullptr);
    // Expected alpha at distance 0 to 3 from each side. The same ramp is expected from the left,
    // right, top and bottom, so an off-centre blob fails on at least one side.
    const int edge[4] = {26, 83, 148, 248};  // outermost pixel first
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Along both axes through the centre, from each of the four sides.
        const int samples[4] = {atlas.at(r->x + i, r->y + 16).a, atlas.at(r->x + r->w - 1 - i, r->y + 16).a,
                                atlas.at(r->x + 16, r->y + i).a, atlas.at(r->x + 16, r->y + r->h - 1 - i).a};
        // Two steps of tolerance allow for rounding. With 32 pixels there is no single middle
        // pixel; row and column 16 are one of the middle pair.
        for (int a : samples) EXPECT_NEAR(a, edge[i], 2);
    }
    // The fifth pixel is already solid, so the soft edge is exactly four pixels deep.
    EXPECT_EQ(atlas.at(r->x + 4, r->y + 16).a, 255);
}

TEST(DataFilesTest, TailImageAndBackgroundBarAreWhiteBetweenTransparentEdgeColumns) {
    for (const char* path : {"src/images/TailImage.png", "src/images/BackgroundBar.png"}) {
        SCOPED_TRACE(path);
        Image image;
        ASSERT_TRUE(decodePng(Source + "/" + path, image));
        // At least three columns are needed for one to lie between the edges; otherwise the white
        // part would never be tested.
        ASSERT_GT(image.width, 2);
        int wrong = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Rgba& p = image.at(x, y);
                bool edge = x == 0 || x == image.width - 1;
                // One value serves all four channels, so an edge pixel must be 0 in its colour as
                // well as its alpha. The atlas test, by contrast, ignores the colour of
                // transparent pixels.
                unsigned char v = edge ? 0 : 255;
                if (p.r != v || p.g != v || p.b != v || p.a != v) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(DataFilesTest, LineImageAlphaRunsByColumn) {
    Image image;
    ASSERT_TRUE(decodePng(Source + "/Orbwell/drawing/line.png", image));
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 8);
    // Indexed by column only, so all eight rows must hold the same symmetric profile. The values
    // are compared exactly, and the faint outer columns must still be white, with only alpha
    // fading.
    const int alpha[8] = {2, 33, 192, 255, 255, 192, 33, 2};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Rgba& p = image.at(x, y);
            EXPECT_EQ(p.a, alpha[x]) << x << ", " << y;
            EXPECT_TRUE(p.r == 255 && p.g == 255 && p.b == 255) << x << ", " << y;
        }
}

// ------------------------------------------------------------------ font

TEST(DataFilesTest, TitleFontIsABoldFaceWithTheTitleGlyphs) {
    const std::string path = Source + "/data/fonts/Ostrich Bold.ttf";
    FT_Library library;
    // FreeType calls return 0 on success, so each result is compared with 0.
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
    EXPECT_TRUE(FT_IS_SCALABLE(face));
    EXPECT_TRUE(face->style_flags & FT_STYLE_FLAG_BOLD);
    // FreeType gives index 0 for a character the font does not map. The string includes a space,
    // so the space needs a mapping too.
    for (char c : std::string("Vortane 0123456789"))
        EXPECT_NE(FT_Get_Char_Index(face, static_cast<FT_ULong>(c)), 0u) << "no glyph for '" << c << "'";
    // A face belongs to its library, so it is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_FALSE(readFile(Source + "/data/fonts/LICENSE-DejaVu.txt").empty()) << "the font's licence is missing";
}

// ------------------------------------------------------------------ sounds

const long PreloadLimit = 88200;  // frames: the mixer preloads shorter sounds and streams longer ones

struct DecodedSound {
    int rate = 0;
    int channels = 0;
    long declaredFrames = 0;       // ov_pcm_total
    std::vector<float> samples;    // interleaved
    // One frame is one sample per channel: 176400 floats in stereo are 88200 frames. A
    // default-constructed sound has 0 channels and gives 0 instead of dividing by zero.
    long frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
};

// Returns false only when the file cannot be opened. An error in mid-stream is recorded as a
// failure, yet the samples decoded so far are kept and the result is true.
bool decodeOgg(const std::string& path, DecodedSound& out) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        ADD_FAILURE() << "ov_fopen failed for " << path;
        return false;
    }
    // The info belongs to the open file, so the rate and channel count are copied out before
    // ov_clear releases it.
    const vorbis_info* info = ov_info(&file, -1);
    out.rate = static_cast<int>(info->rate);
    out.channels = info->channels;
    out.declaredFrames = static_cast<long>(ov_pcm_total(&file, -1));
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // Gives up to 4096 frames per call, often fewer, so only 0 marks the end. The buffers
        // belong to the decoder and hold one array per channel; they must be copied before the
        // next call.
        long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            ADD_FAILURE() << "decode error " << n << " in " << path;
            break;
        }
        // Interleaves the channels, so frame f of channel c ends up at f * channels + c. The loop
        // test relies on this layout.
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out.channels; ++c) out.samples.push_back(pcm[c][i]);
    }
    // Also closes the file that ov_fopen opened.
    ov_clear(&file);
    return true;
}

struct SoundFile {
    const char* name;
    // Chooses the side of PreloadLimit on which the length must fall: at least 88200 frames for
    // music, fewer for the rest. At 44100 frames a second that is two seconds.
    bool music;
};

const SoundFile Sounds[] = {
    {"Music", true},
    {"AnnounceAgain", false},
    {"AnnounceGo", false},
    {"AnnounceSquarePoint", false},
    {"AnnounceSquareWins", false},
    {"AnnounceTrianglePoint", false},
    {"AnnounceTriangleWins", false},
};

TEST(DataFilesTest, SoundsPlayAtTheDeviceRateWithTheRightLengthAndLevel) {
    for (const SoundFile& s : Sounds) {
        SCOPED_TRACE(s.name);
        DecodedSound sound;
        ASSERT_TRUE(decodeOgg(Source + "/data/sounds/" + s.name + ".ogg", sound));
        EXPECT_EQ(sound.rate, 44100);
        EXPECT_TRUE(sound.channels == 1 || sound.channels == 2) << sound.channels;
        EXPECT_EQ(sound.frames(), sound.declaredFrames) << "decoded length differs from the stream's own";
        if (s.music)
            EXPECT_GE(sound.declaredFrames, PreloadLimit) << "the music must be long enough to be streamed";
        else
            EXPECT_LT(sound.declaredFrames, PreloadLimit) << "an announcement must be short enough to preload";
        // Stops before the division by the sample count below, which would be zero for an empty
        // sound.
        ASSERT_GT(sound.frames(), 0);
        double sum = 0, peak = 0;
        for (float v : sound.samples) {
            // Squares are summed in double because adding many small floats to a large float total
            // would lose precision. All channels share one sum and one peak.
            sum += double(v) * v;
            peak = std::max(peak, double(std::fabs(v)));
        }
        double rms = std::sqrt(sum / sound.samples.size());
        // Speech normalised near full scale has an RMS around 0.1-0.2; silence or a near-silent file is far below.
        EXPECT_GT(peak, 0.5);
        EXPECT_GT(rms, 0.05);
    }
}

TEST(DataFilesTest, MusicLoopsWithoutAJump) {
    DecodedSound music;
    ASSERT_TRUE(decodeOgg(Source + "/data/sounds/Music.ogg", music));
    // Besides the length, this guarantees that the first and last frames read below exist.
    ASSERT_GE(music.frames(), PreloadLimit);
    const long last = music.frames() - 1;
    for (int c = 0; c < music.channels; ++c) {
        SCOPED_TRACE(c);
        float first = music.samples[c];
        // With 88200 stereo frames, last is 88199 and the right channel is element 88199 * 2 + 1 =
        // 176399, the final one. Each channel is compared with its own start, since a jump in
        // either would be heard as a click.
        float end = music.samples[last * music.channels + c];
        // Across the loop point the wave must step no more than a smooth wave steps between neighbours.
        EXPECT_LT(std::fabs(end - first), 0.02f) << "first " << first << ", last " << end;
    }
}

}  // namespace

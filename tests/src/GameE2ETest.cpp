// End-to-end tests of the real game executable under the X server: loading to the title screen, a
// click and keys starting and steering the match, "Escape" ending the program, the start
// announcement in the audio written by SDL's disk driver, and the drawer the game sets up: the
// shader drawer by default, the immediate-mode one by name or where the GL has no shaders. Each step waits for what it expects to see,
// however slowly a busy machine runs the game; a wait that ends without it says what it saw last and
// keeps that screenshot in $ORBWELL_ARTIFACTS_DIR.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include "support/Waiting.h"

namespace {

// Ceilings, stretched in sanitizer builds: the start under Xvfb (window, loading, title screen), and
// each later step of a match.
const int StartSeconds = 120;
const int StepSeconds = 60;
// Between two screenshots: most of the processors stay with the game.
const std::chrono::milliseconds PollInterval(100);

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
  bool operator<(const Rgb& o) const { return r != o.r ? r < o.r : g != o.g ? g < o.g : b < o.b; }
};
const Rgb Red{255, 0, 0}, White{255, 255, 255}, Black{0, 0, 0};

std::string text(const Rgb& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Rgb at(int x, int y) const {
    const size_t i = (size_t(y) * width + x) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  int count(int x0, int y0, int x1, int y1, const Rgb& c) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y) == c;
    return n;
  }
  // The most common colour among points spread over the picture: the background.
  Rgb background() const {
    std::map<Rgb, int> votes;
    for (int y = 20; y < height; y += 97)
      for (int x = 20; x < width; x += 131) ++votes[at(x, y)];
    Rgb best;
    int most = 0;
    for (const auto& v : votes)
      if (v.second > most) most = v.second, best = v.first;
    return best;
  }
};

// A window dump in xwd's format (a big-endian header and colour map, then the pixels in the byte order
// the header gives) of a true- or direct-colour window with 32 bits per pixel; an empty shot for
// anything else. Direct colour (what the GL window gets) maps each channel through the colour map.
Shot fromXwd(const std::string& dump) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(dump.data());
  auto card32 = [&](size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  // The header's 32-bit fields used here, by index.
  enum Field {
    HeaderSize = 0, Version = 1, Format = 2, Width = 4, Height = 5, ByteOrder = 7, BitsPerPixel = 11,
    BytesPerLine = 12, VisualClass = 13, RedMask = 14, NColours = 19, Fields = 25
  };
  auto field = [&](Field f) { return card32(4 * size_t(f)); };
  const uint32_t XwdVersion = 7, ZPixmap = 2, TrueColour = 4, DirectColour = 5;
  const size_t ColourEntryBytes = 12;  // pixel (32 bits), red, green, blue (16 bits each), flags, pad
  if (dump.size() < 4 * size_t(Fields) || field(Version) != XwdVersion || field(Format) != ZPixmap ||
      field(BitsPerPixel) != 32 || (field(VisualClass) != TrueColour && field(VisualClass) != DirectColour))
    return Shot();
  Shot s;
  s.width = int(field(Width));
  s.height = int(field(Height));
  const size_t colours = field(HeaderSize);
  const size_t nColours = field(NColours);
  const size_t pixels = colours + nColours * ColourEntryBytes;
  const size_t line = field(BytesPerLine);
  if (s.width <= 0 || s.height <= 0 || line < 4 * size_t(s.width) || dump.size() < pixels + line * s.height)
    return Shot();
  // Per channel: 256 levels to 8-bit values (identity for true colour).
  std::vector<unsigned char> levels[3];
  for (int c = 0; c < 3; ++c) {
    levels[c].resize(256);
    for (size_t i = 0; i < 256; ++i) {
      const bool mapped = field(VisualClass) == DirectColour && i < nColours;
      levels[c][i] = mapped ? bytes[colours + i * ColourEntryBytes + 4 + 2 * c] : (unsigned char)i;
    }
  }
  s.rgb.reserve(size_t(s.width) * s.height * 3);
  const bool lowByteFirst = field(ByteOrder) == 0;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const unsigned char* p = bytes + pixels + y * line + 4 * x;
      const uint32_t v = lowByteFirst ? uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]
                                      : card32(size_t(p - bytes));
      for (int c = 0; c < 3; ++c) {
        const uint32_t mask = card32(4 * size_t(RedMask + c));
        const uint32_t level = mask ? (v & mask) >> __builtin_ctz(mask) : 0;
        s.rgb.push_back(levels[c][level & 0xFF]);
      }
    }
  }
  return s;
}

// What a screenshot shows that it should not: empty when it shows what is wanted.
using Problem = std::function<std::string(const Shot&)>;

// One running game with a fresh home folder and its own audio file, on its own X server. `args`
// follow the window and debug arguments; `environment` is set in the game's process only.
class Game {
public:
  explicit Game(const std::string& tag, const std::vector<std::string>& args = {},
                const std::vector<std::pair<std::string, std::string>>& environment = {})
      : tag(tag) {
    char pattern[] = "/tmp/vortane-e2e-XXXXXX";
    home = mkdtemp(pattern);
    const char* art = std::getenv("ORBWELL_ARTIFACTS_DIR");
    artifacts = art && *art ? art : home;
    mkdir(artifacts.c_str(), 0755);
    audioFile = home + "/audio.raw";
    if (!startServer()) return;
    pid = fork();
    if (pid == 0) {
      setenv("HOME", home.c_str(), 1);
      unsetenv("XDG_CONFIG_HOME");
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
      // Paced, not flat out (which would write gigabytes): the test counts samples, never time.
      setenv("SDL_DISKAUDIODELAY", "23", 1);
      setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
      setenv("DISPLAY", display.c_str(), 1);
      for (const auto& variable : environment) setenv(variable.first.c_str(), variable.second.c_str(), 1);
      const std::string exe = std::string(ORBWELL_BINARY_DIR) + "/vortane";
      std::vector<std::string> words = {exe, "--window", "-w", "1280", "-h", "720", "--debug"};
      words.insert(words.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(&word[0]);
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
  }
  ~Game() {
    if (pid > 0 && !exited) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
    run("rm -rf '" + home + "'");
  }

  // A private X server for this game, so that no other test's window covers it in screenshots.
  bool startServer() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    server = fork();
    if (server == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
             "-noreset", (char*)nullptr);
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the number and the line feed separately and dies if the pipe is closed in between:
    // read up to the line feed.
    char buf[32] = {0};
    size_t n = 0;
    while (n < sizeof buf - 1 && (n == 0 || buf[n - 1] != '\n')) {
      const ssize_t got = read(fds[0], buf + n, sizeof buf - 1 - n);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      n += size_t(got);
    }
    close(fds[0]);
    if (n == 0 || buf[n - 1] != '\n') return false;
    display = ":" + std::to_string(std::atoi(buf));
    return true;
  }

  // False once the game has ended (its status is then in `status`).
  bool running() {
    if (pid <= 0) return false;
    if (exited) return false;
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) != pid) return true;
    exited = true;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return false;
  }
  // Why nothing more will come when the game is gone; empty while it runs.
  std::string gone() {
    if (display.empty()) return "no X server started";
    if (pid <= 0) return "the game did not start";
    if (running()) return "";
    return "the game ended with status " + std::to_string(status) + "; the log's last line: " + lastLogLine();
  }

  // This game's window: named "Vortane", owned by our child and mapped. SDL first makes an unmapped
  // window of that name and replaces it when it sets the OpenGL video mode.
  bool findWindow() {
    auto found = [&] {
      if (!gone().empty()) return true;
      window = run(onDisplay("xdotool search --onlyvisible --pid " + std::to_string(pid) +
                             " --name '^Vortane$' 2>/dev/null | head -n1"));
      while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
      return !window.empty();
    };
    if (testwait::until(testwait::ceiling(StartSeconds), found, PollInterval) && !window.empty()) return true;
    seen = !gone().empty() ? gone()
                           : "no mapped window named Vortane after " + std::to_string(StartSeconds) +
                                 " s; the log's last line: " + lastLogLine();
    return false;
  }
  // A helper command on this game's display, bounded so that a hung tool cannot hold the test.
  std::string onDisplay(const std::string& command) {
    return "DISPLAY=" + display + " timeout " + std::to_string(StepSeconds * ORBWELL_TEST_TIME_SCALE) + " " + command;
  }
  void xdo(const std::string& args) { run(onDisplay("xdotool " + args + " >/dev/null 2>&1")); }
  void focus() { xdo("windowfocus --sync " + window); }

  // The game's window now (xwd does not grab the server); an empty shot when it could not be taken.
  Shot shot() { return fromXwd(run(onDisplay("xwd -silent -id " + window + " 2>/dev/null"))); }

  // Keeps a screenshot as "<tag>-<name>.png" among the artefacts; its path.
  std::string keep(const Shot& s, const std::string& name) {
    const std::string png = artifacts + "/" + tag + "-" + name + ".png";
    const std::string ppm = home + "/" + name + ".ppm";
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << s.width << " " << s.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(s.rgb.data()), std::streamsize(s.rgb.size()));
    out.close();
    run(onDisplay("convert '" + ppm + "' '" + png + "' 2>/dev/null"));
    return png;
  }

  // Polls screenshots until one shows no problem; that one is kept as `name` and returned in `out`.
  // Otherwise `seen` tells what the last screenshot showed and where it is kept.
  bool waitFor(const std::string& name, const Problem& problem, Shot& out, int seconds = StepSeconds) {
    std::string last = "no screenshot taken";
    auto shows = [&] {
      if (!gone().empty()) return true;
      out = shot();
      last = out.width > 0 ? problem(out) : "no screenshot could be taken";
      return last.empty();
    };
    if (testwait::until(testwait::ceiling(seconds), shows, PollInterval) && last.empty()) {
      keep(out, name);
      return true;
    }
    seen = name + ": " + (gone().empty() ? last + " after " + std::to_string(seconds) + " s" : gone());
    if (out.width > 0) seen += "; last screenshot: " + keep(out, name + "-last");
    return false;
  }

  // Waits for the program to end; its exit status, or -1 (with `seen` told why) on a signal or timeout.
  int waitExit(int seconds) {
    testwait::until(testwait::ceiling(seconds), [&] { return !running(); }, PollInterval);
    const std::string state = exited ? "ended with status " + std::to_string(status)
                                     : "still running after " + std::to_string(seconds) + " s";
    seen = state + "; the log's last line: " + lastLogLine();
    return exited ? status : -1;
  }

  // Waits until SDL's disk driver has written `bytes` of audio.
  bool waitForAudio(long bytes) {
    testwait::until(testwait::ceiling(StepSeconds), [&] { return audioBytes() >= bytes || !running(); },
                    PollInterval);
    if (audioBytes() >= bytes) return true;
    seen = "the audio file holds " + std::to_string(audioBytes()) + " bytes, not " + std::to_string(bytes) +
           (gone().empty() ? " after " + std::to_string(StepSeconds) + " s" : "; " + gone());
    return false;
  }

  std::string log() {
    const std::string path = run("ls '" + home + "'/*DebugFile*.txt 2>/dev/null | head -n1");
    std::ifstream in(path.substr(0, path.find('\n')));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The last message of the debug log (the source-location and blank lines skipped).
  std::string lastLogLine() {
    std::istringstream lines(log());
    std::string line, last = "(none)";
    while (std::getline(lines, line))
      if (!line.empty() && line[0] != '\t') last = line;
    return last;
  }
  long audioBytes() {
    struct stat st;
    return stat(audioFile.c_str(), &st) == 0 ? long(st.st_size) : 0;
  }

  std::string tag, home, artifacts, audioFile, window, display;
  std::string seen;  // what the last failed wait saw
  pid_t pid = -1;
  pid_t server = -1;
  bool exited = false;
  int status = -1;
};

// The start colours are on screen: red background, white square at (384, 360), black triangle at
// (896, 360). They hold from the title screen's first frame until the first colour draw, 120 ticks on.
std::string startTitleProblem(const Shot& s) {
  if (s.width != 1280 || s.height != 720)
    return "a " + std::to_string(s.width) + "x" + std::to_string(s.height) + " screenshot";
  struct Probe {
    int x, y;
    Rgb want;
    const char* what;
  };
  const Probe probes[] = {{384, 360, White, "square"}, {896, 360, Black, "triangle"},
                          {640, 200, Red, "background"}, {10, 710, Red, "background"}};
  std::string problem;
  for (const Probe& p : probes) {
    if (s.at(p.x, p.y) != p.want)
      problem += std::string(problem.empty() ? "" : "; ") + p.what + " at (" + std::to_string(p.x) + ", " +
                 std::to_string(p.y) + ") is " + text(s.at(p.x, p.y)) + ", not " + text(p.want);
  }
  return problem;
}

// Polls screenshots until the title screen with its start colours shows.
bool waitForTitle(Game& g, Shot& title) { return g.waitFor("title", startTitleProblem, title, StartSeconds); }

// The title's pixels (white in the title shot, at the top left) hold the background's colour again:
// the title is gone, whatever the colours are now. The circle (51 pixels across) covers a third of
// them at most.
std::string titleShowsProblem(const Shot& s, const std::vector<std::pair<int, int>>& titlePixels) {
  std::map<Rgb, int> votes;
  for (const auto& p : titlePixels) ++votes[s.at(p.first, p.second)];
  Rgb most;
  int n = 0;
  for (const auto& v : votes)
    if (v.second > n) n = v.second, most = v.first;
  const Rgb bg = s.background();
  if (most == bg) return "";
  return "the title's pixels are mostly " + text(most) + " on a background of " + text(bg);
}

// Colours at named points that should differ from the background (or match it), as one problem text.
struct Spot {
  int x, y;
  bool background;  // whether the point should show the background
  const char* what;  // the complaint when it does not
};
std::string spotsProblem(const Shot& s, std::initializer_list<Spot> spots) {
  const Rgb bg = s.background();
  std::string problem;
  for (const Spot& p : spots) {
    if ((s.at(p.x, p.y) == bg) == p.background) continue;
    problem += std::string(problem.empty() ? "" : "; ") + p.what + ": (" + std::to_string(p.x) + ", " +
               std::to_string(p.y) + ") is " + text(s.at(p.x, p.y)) + " on a background of " + text(bg);
  }
  return problem;
}

// The triangle has followed the pointer down to (896, 650) and its tail has collapsed into its body.
std::string triangleAtPointerProblem(const Shot& s) {
  return spotsProblem(s, {{896, 650, false, "the triangle is not at the pointer"},
                          {896, 360, true, "the triangle or its tail is still at its start"}});
}
// The square stands at the right margin, its tail collapsed behind it.
std::string squarePinnedProblem(const Shot& s) {
  return spotsProblem(s, {{1200, 360, false, "the square is not at the right margin"},
                          {1100, 360, true, "the square or its tail is left of the margin"}});
}
// Both players where they were steered, nothing left at their starts.
std::string bothMovedProblem(const Shot& s) {
  return spotsProblem(s, {{1200, 360, false, "the square is not at the right margin"},
                          {384, 360, true, "the square is still at its start"},
                          {896, 650, false, "the triangle is not at the pointer"},
                          {896, 360, true, "the triangle is still at its start"}});
}

// The title's pixels (white on the start colours) in a title screenshot.
std::vector<std::pair<int, int>> titlePixelsOf(const Shot& title) {
  std::vector<std::pair<int, int>> pixels;
  for (int y = 20; y < 110; ++y)
    for (int x = 32; x < 400; ++x)
      if (title.at(x, y) == White) pixels.emplace_back(x, y);
  return pixels;
}

// Which drawer the game set up, told by a line only that drawer's set-up logs, and whether the
// shader drawer was turned down first. Empty when the log shows what is wanted.
const char* const ShaderDrawerSetUp = "GLESDrawer: Default shader loaded.";
const char* const ImmediateDrawerSetUp = "GLImmediateDrawer: GL_TEXTURE_WIDTH = ";
const char* const FallbackMessage = "GLESDrawer not supported. Falling back to GLImmediateDrawer";
std::string drawerProblem(const std::string& log, bool shaderDrawer, bool fallback) {
  const size_t shader = log.find(ShaderDrawerSetUp);
  const size_t immediate = log.find(ImmediateDrawerSetUp);
  const size_t fellBack = log.find(FallbackMessage);
  std::string problem;
  auto complain = [&](const std::string& what) { problem += (problem.empty() ? "" : "; ") + what; };
  if ((shader != std::string::npos) != shaderDrawer)
    complain(std::string(shaderDrawer ? "no" : "a") + " \"" + ShaderDrawerSetUp + "\"");
  if ((immediate != std::string::npos) == shaderDrawer)
    complain(std::string(shaderDrawer ? "a" : "no") + " \"" + ImmediateDrawerSetUp + "\"");
  if ((fellBack != std::string::npos) != fallback)
    complain(std::string(fallback ? "no" : "a") + " \"" + FallbackMessage + "\"");
  else if (fallback && immediate != std::string::npos && immediate < fellBack)
    complain("the fallback message after the immediate-mode drawer's set-up");
  return problem;
}

// The gl label: these tests run where an X server runs (they start their own beside it).
bool haveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

bool haveTools() {
  for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert", "timeout"})
    if (run(std::string("command -v ") + tool).empty()) return false;
  return true;
}

// Mono frames at a quarter of 44,100 Hz (four-frame averages) of 16-bit stereo bytes.
std::vector<float> monoQuarter(const std::vector<short>& stereo) {
  std::vector<float> out;
  for (size_t i = 0; i + 8 <= stereo.size(); i += 8) {
    float sum = 0;
    for (int k = 0; k < 8; ++k) sum += stereo[i + k];
    out.push_back(sum / 8.0f / 32768.0f);
  }
  return out;
}

std::vector<float> decodeOgg(const std::string& path) {
  OggVorbis_File vf;
  std::vector<short> pcm;
  if (ov_fopen(path.c_str(), &vf) != 0) return {};
  const int channels = ov_info(&vf, -1)->channels;
  char buf[8192];
  int section = 0;
  long n;
  while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) {
    const short* s = reinterpret_cast<const short*>(buf);
    for (long i = 0; i < n / 2; i += channels)
      for (int c = 0; c < 2; ++c) pcm.push_back(s[i + (channels > 1 ? c : 0)]);
  }
  ov_clear(&vf);
  return monoQuarter(pcm);
}

// The highest normalised correlation of `pattern` with `signal` over lags [from, to).
float bestMatch(const std::vector<float>& signal, const std::vector<float>& pattern, long from, long to) {
  double pp = 0;
  for (float v : pattern) pp += double(v) * v;
  float best = 0;
  if (from < 0) from = 0;
  for (long lag = from; lag < to && lag + long(pattern.size()) <= long(signal.size()); ++lag) {
    double sp = 0, ss = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
      const float x = signal[lag + i];
      sp += double(x) * pattern[i];
      ss += double(x) * x;
    }
    if (ss > 0) best = std::fmax(best, float(sp / std::sqrt(ss * pp)));
  }
  return best;
}

TEST(GameE2E, TitleClickStartSteeringEscapeAndTheStartAnnouncement) {
  if (!haveDisplay()) GTEST_SKIP() << "needs an X server (DISPLAY)";
  ASSERT_TRUE(haveTools()) << "Xvfb, xdotool, xwd and ImageMagick are needed";
  Game g("match");
  ASSERT_TRUE(g.findWindow()) << g.seen;
  Shot title;
  ASSERT_TRUE(waitForTitle(g, title)) << g.seen;
  // No drawer asked for: the shader drawer.
  EXPECT_EQ(drawerProblem(g.log(), true, false), "");

  // The title "Vortane" in the square's colour (white) at the top left, nothing white beside it.
  EXPECT_GT(title.count(32, 20, 400, 110, White), 1500);
  EXPECT_EQ(title.count(600, 20, 1260, 110, White), 0);
  // The square's outline and body around its centre, the triangle's around its own.
  EXPECT_GT(title.count(384 - 36, 360 - 36, 384 + 36, 360 + 36, White), 1500);
  EXPECT_GT(title.count(896 - 44, 360 - 53, 896 + 44, 360 + 36, Black), 1000);
  const std::vector<std::pair<int, int>> titlePixels = titlePixelsOf(title);

  // No background bars for this run (keeps the background plain for the pixel checks). The X server
  // hands the key, the pointer move and the click to the game in this order.
  g.focus();
  g.xdo("key b");
  g.xdo("mousemove --window " + g.window + " 896 360");
  // Start with a click; the audio written so far marks the moment, in samples.
  const long clickByte = g.audioBytes();
  g.xdo("click 1");
  Shot shot;
  auto titleShows = [&](const Shot& s) { return titleShowsProblem(s, titlePixels); };
  ASSERT_TRUE(g.waitFor("started", titleShows, shot)) << g.seen;
  // The announcement was asked for before this frame was drawn: it starts within a device buffer of
  // what has been written by now.
  const long startedByte = g.audioBytes();

  // Steer: the triangle down to the pointer at (896, 650), its tail collapsing into its body.
  g.xdo("mousemove --window " + g.window + " 896 650");
  ASSERT_TRUE(g.waitFor("triangle-moved", triangleAtPointerProblem, shot)) << g.seen;
  // The square right while "d" is held, until the margin has stopped it long enough for its tail to
  // collapse (without the margin it would leave the screen).
  g.focus();
  g.xdo("keydown d");
  const bool pinned = g.waitFor("square-pinned", squarePinnedProblem, shot);
  g.xdo("keyup d");
  ASSERT_TRUE(pinned) << g.seen;
  ASSERT_TRUE(g.waitFor("moved", bothMovedProblem, shot)) << g.seen;

  // Enough audio for the whole announcement from the latest sample it can start at.
  const std::vector<float> go = decodeOgg(std::string(ORBWELL_SOURCE_DIR) + "/data/sounds/AnnounceGo.ogg");
  ASSERT_GT(go.size(), 1000u);
  const long bytesPerQuarter = 4 * 4;  // four stereo frames of two 16-bit samples
  const long second = 44100 / 4;       // quarter-rate frames of one second of audio
  const long click = clickByte / bytesPerQuarter;
  const long latestStart = startedByte / bytesPerQuarter + second / 2;
  const long needed = latestStart + long(go.size()) + 1;
  ASSERT_TRUE(g.waitForAudio(needed * bytesPerQuarter)) << g.seen;

  // Escape ends the program normally, with the shutdown messages in the log.
  g.xdo("key --window " + g.window + " Escape");
  EXPECT_EQ(g.waitExit(StepSeconds), 0) << g.seen;
  const std::string log = g.log();
  EXPECT_NE(log.find("SDL1_2Application: New state created: GamePlayState"), std::string::npos);
  EXPECT_NE(log.find("SDL1.2Application: Event loop finished."), std::string::npos);
  EXPECT_NE(log.find("SDL1.2Main: Quitting."), std::string::npos);

  // "AnnounceGo" is in the audio after the click, and not before it.
  std::ifstream bytes(g.audioFile, std::ios::binary);
  std::vector<char> data((std::istreambuf_iterator<char>(bytes)), std::istreambuf_iterator<char>());
  std::vector<short> pcm(data.size() / 2);
  std::memcpy(pcm.data(), data.data(), pcm.size() * 2);
  const std::vector<float> out = monoQuarter(pcm);
  ASSERT_GE(long(out.size()), needed) << "the audio file shrank";
  const float after = bestMatch(out, go, click - second / 2, latestStart + 1);
  const float before = bestMatch(out, go, 0, click - second);
  EXPECT_GT(after, 0.5f);
  EXPECT_GT(after, before + 0.2f);
  std::printf("AnnounceGo correlation: %.3f after the click, %.3f before\n", after, before);
}

TEST(GameE2E, TheImmediateDrawerByNameAndEscapeOnTheTitleScreenQuits) {
  if (!haveDisplay()) GTEST_SKIP() << "needs an X server (DISPLAY)";
  ASSERT_TRUE(haveTools()) << "Xvfb, xdotool, xwd and ImageMagick are needed";
  Game g("escape", {"-d", "GLImmediateDrawer"});
  ASSERT_TRUE(g.findWindow()) << g.seen;
  Shot title;
  ASSERT_TRUE(waitForTitle(g, title)) << g.seen;
  EXPECT_EQ(drawerProblem(g.log(), false, false), "");
  g.focus();
  g.xdo("key --window " + g.window + " Escape");
  EXPECT_EQ(g.waitExit(StepSeconds), 0) << g.seen;
  EXPECT_NE(g.log().find("SDL1.2Main: Quitting."), std::string::npos);
}

// Where the context reports a GL without shaders, the game says so, falls back to the immediate-mode
// drawer and plays: the title shows, a click starts the match and the triangle follows the pointer.
TEST(GameE2E, AnOldGLFallsBackToTheImmediateDrawerAndPlays) {
  if (!haveDisplay()) GTEST_SKIP() << "needs an X server (DISPLAY)";
  ASSERT_TRUE(haveTools()) << "Xvfb, xdotool, xwd and ImageMagick are needed";
  Game g("fallback", {}, {{"MESA_GL_VERSION_OVERRIDE", "1.5"}});
  ASSERT_TRUE(g.findWindow()) << g.seen;
  Shot title;
  ASSERT_TRUE(waitForTitle(g, title)) << g.seen;
  EXPECT_EQ(drawerProblem(g.log(), false, true), "");
  // The context the game got reports the old version (vendor : renderer : version).
  const std::string log = g.log();
  const size_t implementation = log.find("GLImmediateDrawer: OpenGL implementation = ");
  ASSERT_NE(implementation, std::string::npos);
  const std::string line = log.substr(implementation, log.find('\n', implementation) - implementation);
  EXPECT_NE(line.find(" : 1.5"), std::string::npos) << line;
  const std::vector<std::pair<int, int>> titlePixels = titlePixelsOf(title);
  ASSERT_GT(titlePixels.size(), 1500u) << "no title drawn";

  g.focus();
  g.xdo("key b");
  g.xdo("mousemove --window " + g.window + " 896 360");
  g.xdo("click 1");
  Shot shot;
  auto titleShows = [&](const Shot& s) { return titleShowsProblem(s, titlePixels); };
  ASSERT_TRUE(g.waitFor("started", titleShows, shot)) << g.seen;
  g.xdo("mousemove --window " + g.window + " 896 650");
  ASSERT_TRUE(g.waitFor("triangle-moved", triangleAtPointerProblem, shot)) << g.seen;

  g.xdo("key --window " + g.window + " Escape");
  EXPECT_EQ(g.waitExit(StepSeconds), 0) << g.seen;
}

}  // namespace

// End-to-end tests of the real game executable under the X server: loading to the title screen, a
// click and keys starting and steering the match, "Escape" ending the program, and the start
// announcement in the audio written by SDL's disk driver.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
  bool operator<(const Rgb& o) const { return r != o.r ? r < o.r : g != o.g ? g < o.g : b < o.b; }
};
const Rgb Red{255, 0, 0}, White{255, 255, 255}, Black{0, 0, 0};

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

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

// One running game with a fresh home folder and its own audio file.
class Game {
public:
  explicit Game(const std::string& tag) : tag(tag) {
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
      setenv("SDL_DISKAUDIODELAY", "23", 1);  // about real time
      setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
      setenv("DISPLAY", display.c_str(), 1);
      const std::string exe = std::string(ORBWELL_BINARY_DIR) + "/vortane";
      execl(exe.c_str(), exe.c_str(), "--window", "-w", "1280", "-h", "720", "--debug", (char*)nullptr);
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

  // This game's window: named "Vortane", owned by our child and mapped. SDL first makes an unmapped
  // window of that name and replaces it when it sets the OpenGL video mode.
  bool findWindow() {
    const auto end = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < end && window.empty()) {
      window = run("DISPLAY=" + display + " xdotool search --onlyvisible --pid " + std::to_string(pid) +
                   " --name '^Vortane$' 2>/dev/null | head -n1");
      while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
      if (window.empty()) sleepMs(100);
    }
    return !window.empty();
  }
  void xdo(const std::string& args) { run("DISPLAY=" + display + " timeout 10 xdotool " + args + " >/dev/null 2>&1"); }
  void focus() { xdo("windowfocus --sync " + window); }

  // A screenshot of the game's window, kept as an artifact under `name`.
  Shot shot(const std::string& name) {
    const std::string png = artifacts + "/" + tag + "-" + name + ".png";
    // xwd does not grab the server, so GL tests running beside this one are never blocked.
    run("DISPLAY=" + display + " timeout 10 xwd -silent -id " + window + " | timeout 10 convert xwd:- '" + png + "' 2>/dev/null");
    const std::string ppm = run("timeout 10 convert '" + png + "' -depth 8 ppm:- 2>/dev/null");
    Shot s;
    std::istringstream in(ppm);
    // The header: magic, width, height, maximum value, with "#" comment lines (xwd's window name).
    std::vector<std::string> header;
    std::string token;
    while (header.size() < 4 && in >> token) {
      if (token[0] == '#') {
        std::getline(in, token);
        continue;
      }
      header.push_back(token);
    }
    in.get();
    if (header.size() < 4) return Shot();
    const std::string magic = header[0];
    s.width = std::atoi(header[1].c_str());
    s.height = std::atoi(header[2].c_str());
    if (magic != "P6" || s.width <= 0) return Shot();
    s.rgb.resize(size_t(s.width) * s.height * 3);
    in.read(reinterpret_cast<char*>(s.rgb.data()), s.rgb.size());
    return s;
  }

  // Waits for the program to end; its exit status, or -1 on a timeout or a signal.
  int waitExit(int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (Clock::now() < end) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      sleepMs(50);
    }
    return -1;
  }

  std::string log() {
    const std::string path = run("ls '" + home + "'/*DebugFile*.txt 2>/dev/null | head -n1");
    std::ifstream in(path.substr(0, path.find('\n')));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  long audioBytes() {
    struct stat st;
    return stat(audioFile.c_str(), &st) == 0 ? long(st.st_size) : 0;
  }

  std::string tag, home, artifacts, audioFile, window, display;
  pid_t pid = -1;
  pid_t server = -1;
  bool exited = false;
};

// The start colours are on screen: red background, white square at (384, 360), black triangle at (896, 360).
bool isStartTitle(const Shot& s) {
  return s.width == 1280 && s.height == 720 && s.at(384, 360) == White && s.at(896, 360) == Black &&
         s.at(640, 200) == Red && s.at(10, 710) == Red;
}

// Polls screenshots (xwd of the game's window) until the title screen with its start colours shows (colours change after 2 s).
bool waitForTitle(Game& g, Shot& title) {
  const auto end = Clock::now() + std::chrono::seconds(15);
  int n = 0;
  while (Clock::now() < end) {
    Shot s = g.shot("poll");
    if (isStartTitle(s)) {
      title = g.shot("title");
      if (isStartTitle(title)) return true;
    }
    ++n;
    sleepMs(60);
  }
  return false;
}

// The gl label: these tests run where an X server runs (they start their own beside it).
bool haveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

bool haveTools() {
  for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert"})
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
  ASSERT_TRUE(haveTools()) << "xdotool and ImageMagick are needed";
  Game g("match");
  ASSERT_TRUE(g.findWindow()) << "no window named Vortane";
  Shot title;
  ASSERT_TRUE(waitForTitle(g, title)) << "the title screen with the start colours never showed";

  // The title "Vortane" in the square's colour (white) at the top left, nothing white beside it.
  EXPECT_GT(title.count(32, 20, 400, 110, White), 1500);
  EXPECT_EQ(title.count(600, 20, 1260, 110, White), 0);
  // The square's outline and body around its centre, the triangle's around its own.
  EXPECT_GT(title.count(384 - 36, 360 - 36, 384 + 36, 360 + 36, White), 1500);
  EXPECT_GT(title.count(896 - 44, 360 - 53, 896 + 44, 360 + 36, Black), 1000);

  // No background bars for this run (keeps the background plain for the pixel checks).
  g.focus();
  g.xdo("key b");
  sleepMs(100);

  // Start with a click; the audio written so far marks the moment.
  g.xdo("mousemove --window " + g.window + " 896 360");
  sleepMs(100);
  const long clickByte = g.audioBytes();
  g.xdo("click 1");
  sleepMs(300);
  Shot started = g.shot("started");
  // The title is gone (checked while the start colours still hold: the first redraw comes after 2 s).
  if (isStartTitle(started)) {
    EXPECT_LT(started.count(32, 20, 400, 110, White), 100);
  }

  // Steer: the triangle down to (896, 650), then the square right until the margin stops it.
  g.xdo("mousemove --window " + g.window + " 896 650");
  sleepMs(1500);
  g.focus();
  g.xdo("keydown d");
  sleepMs(1200);
  g.xdo("keyup d");
  sleepMs(1600);  // both tails collapse into their bodies
  Shot moved = g.shot("moved");
  ASSERT_EQ(moved.width, 1280);
  const Rgb bg = moved.background();
  EXPECT_NE(moved.at(1200, 360), bg) << "the square is not at the right margin";
  EXPECT_EQ(moved.at(384, 360), bg) << "the square is still at its start";
  EXPECT_NE(moved.at(896, 650), bg) << "the triangle is not at the pointer";
  EXPECT_EQ(moved.at(896, 360), bg) << "the triangle is still at its start";

  // Escape ends the program normally, with the shutdown messages in the log.
  g.xdo("key --window " + g.window + " Escape");
  EXPECT_EQ(g.waitExit(10), 0);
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
  const std::vector<float> go = decodeOgg(std::string(ORBWELL_SOURCE_DIR) + "/data/sounds/AnnounceGo.ogg");
  ASSERT_GT(go.size(), 1000u);
  const long click = clickByte / 4 / 4;  // bytes -> stereo frames -> quarter-rate frames
  const long second = 44100 / 4;
  ASSERT_GT(long(out.size()), click + 2 * second) << "too little audio written";
  const float after = bestMatch(out, go, click - second / 2, click + 2 * second);
  const float before = bestMatch(out, go, 0, click - second);
  EXPECT_GT(after, 0.5f);
  EXPECT_GT(after, before + 0.2f);
  std::printf("AnnounceGo correlation: %.3f after the click, %.3f before\n", after, before);
}

TEST(GameE2E, EscapeOnTheTitleScreenQuits) {
  if (!haveDisplay()) GTEST_SKIP() << "needs an X server (DISPLAY)";
  ASSERT_TRUE(haveTools()) << "xdotool and ImageMagick are needed";
  Game g("escape");
  ASSERT_TRUE(g.findWindow());
  Shot title;
  ASSERT_TRUE(waitForTitle(g, title));
  g.focus();
  g.xdo("key --window " + g.window + " Escape");
  EXPECT_EQ(g.waitExit(10), 0);
  EXPECT_NE(g.log().find("SDL1.2Main: Quitting."), std::string::npos);
}

}  // namespace

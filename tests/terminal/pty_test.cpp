// Whole runs of cheerfire on a pseudo-terminal whose other end is this test, playing a terminal
// that tmux is not: one that answers the queries for the kitty keyboard protocol, kitty graphics,
// the cell size and sixel. The pictures of the pixel modes are read back from the stream and
// compared with the headless run's frame; keys go in as the kitty keyboard protocol sends them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/terminal/picture_fit.h"
#include "tests/terminal/image_readers.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kColumns = 80, kRows = 25, kCellWidth = 10, kCellHeight = 20;
const std::vector<std::string> kCheer = {"--time", "12:34:56.78"};

struct TerminalKind {
  bool kitty = false;  // answers the kitty keyboard and graphics queries
  bool sixel = false;  // lists sixel among its device attributes
  // The cell's size in pixels it answers with, as text: a terminal's reply is input from
  // outside and may be anything.
  std::string cell_height = std::to_string(kCellHeight);
  std::string cell_width = std::to_string(kCellWidth);
  // The pty's size as the kernel keeps it.
  unsigned short columns = kColumns, rows = kRows;
};

// The session around the terminal.
struct Session {
  // Over SSH, as sshd sets it up.
  bool ssh = false;
  // The far end reads at most this many bytes a second (a slow link); 0: as fast as it comes.
  double read_rate = 0;
  std::string stats_path;  // VGA_TERMINAL_STATS for the run, when set
  std::string term;        // TERM, when not the terminal kind's own
};

class PtyRun {
 public:
  PtyRun(const TerminalKind& kind, const std::vector<std::string>& args,
         const fs::path& stderr_path, const Session& session = {})
      : kind_(kind), session_(session), started_(Clock::now()) {
    winsize size{};
    size.ws_col = kind.columns;
    size.ws_row = kind.rows;
    // No pixel size here: the cell size comes from the answer to the query.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      setenv("TERM",
             !session.term.empty() ? session.term.c_str()
             : kind.kitty          ? "xterm-kitty"
                                   : "xterm-256color",
             1);
      setenv("COLORTERM", "truecolor", 1);
      // A local terminal, whatever session the tests run in, unless the case is remote.
      unsetenv("SSH_CONNECTION");
      unsetenv("SSH_TTY");
      if (session.ssh) {
        setenv("SSH_CONNECTION", "192.0.2.1 50000 192.0.2.2 22", 1);
        setenv("SSH_TTY", "/dev/pts/99", 1);
      }
      if (!session.stats_path.empty()) {
        setenv("VGA_TERMINAL_STATS", session.stats_path.c_str(), 1);
      }
      std::vector<char*> argv;
      static std::string program = CHEERFIRE_PATH;
      argv.push_back(program.data());
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~PtyRun() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads until `text` has appeared after byte `from` of the output, answering the queries
  // meanwhile; false after `seconds`.
  bool ReadUntil(const std::string& text, double seconds, std::size_t from = 0) {
    const auto give_up = Clock::now() + std::chrono::duration<double>(seconds);
    while (output_.find(text, from) == std::string::npos) {
      if (Clock::now() > give_up || !ReadSome(50)) return false;
    }
    return true;
  }

  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The exit code, reading all output until then; -1 after `seconds`.
  int Wait(double seconds) {
    const auto give_up = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < give_up) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        while (ReadSome(50)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ReadSome(20);
    }
    return -1;
  }

  // The exit code, with nothing read from the terminal: a terminal that takes no more; -1
  // after `seconds`.
  int WaitWithoutReading(double seconds) {
    const auto give_up = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < give_up) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10'000);
    }
    return -1;
  }

  const std::string& output() const { return output_; }

  // Reads until the status line has said a virtual time of `virtual_seconds` or later.
  bool ReadUntilTime(double virtual_seconds, double seconds) {
    const auto give_up = Clock::now() + std::chrono::duration<double>(seconds);
    while (times_seen_.empty() || times_seen_.back().virtual_seconds < virtual_seconds) {
      if (Clock::now() > give_up || !ReadSome(50)) return false;
    }
    return true;
  }

  // The status line's virtual time as each new value came in, against the time it was read.
  struct Seen {
    double virtual_seconds;
    double read_at;  // seconds since the run began
  };
  const std::vector<Seen>& times_seen() const { return times_seen_; }
  double Now() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }

 private:
  bool ReadSome(int timeout_ms) {
    std::size_t room = 65536;
    if (session_.read_rate > 0) {
      // What the link has carried by now, less what was read: the far end takes no more.
      const double carried = session_.read_rate * Now();
      if (carried < static_cast<double>(output_.size()) + 1) {
        usleep(1000);
        return true;
      }
      room = std::min<std::size_t>(
          room, static_cast<std::size_t>(carried - static_cast<double>(output_.size())));
    }
    pollfd in{master_, POLLIN, 0};
    if (poll(&in, 1, timeout_ms) <= 0) return true;
    char buffer[65536];
    const ssize_t got = read(master_, buffer, room);
    if (got <= 0) return false;  // the program has gone: EIO
    const std::size_t from = output_.size() >= 16 ? output_.size() - 16 : 0;
    output_.append(buffer, static_cast<std::size_t>(got));
    NoteTimes(from);
    if (!answered_ && output_.find("\x1b[c") != std::string::npos) {
      answered_ = true;
      std::string answers;
      if (kind_.kitty) answers += "\x1b[?0u\x1b_Gi=31;OK\x1b\\";
      answers += "\x1b[6;" + kind_.cell_height + ";" + kind_.cell_width + "t";
      answers += kind_.sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c";
      Send(answers);
    }
    return true;
  }

  // The status line reads "cheerfire  12.3 s  ...".
  void NoteTimes(std::size_t from) {
    static const std::string kTitle = "cheerfire  ";
    for (std::size_t at = output_.find(kTitle, from); at != std::string::npos;
         at = output_.find(kTitle, at + 1)) {
      const std::size_t number = at + kTitle.size();
      const std::size_t end = output_.find(" s", number);
      if (end == std::string::npos || end - number > 8) continue;
      const double seconds = std::atof(output_.substr(number, end - number).c_str());
      if (times_seen_.empty() || times_seen_.back().virtual_seconds != seconds) {
        times_seen_.push_back({seconds, Now()});
      }
    }
  }

  TerminalKind kind_;
  Session session_;
  Clock::time_point started_;
  std::vector<Seen> times_seen_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  bool answered_ = false;
  std::string output_;
};

class TerminalPty : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() /
            ("terminal_pty_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(work_);
  }
  std::string Stderr() const {
    std::ifstream file(work_ / "stderr");
    return std::string((std::istreambuf_iterator<char>(file)), {});
  }
  // Frame `frame` of the headless run, as a --dump file's bytes.
  std::vector<std::uint8_t> HeadlessFrame(int frame) {
    const std::string command =
        std::string(CHEERFIRE_PATH) + " --headless --time 12:34:56.78" + " --frames " +
        std::to_string(frame + 1) + " --dump " + (work_ / "headless").string() + " --dump-frames " +
        std::to_string(frame) + "-" + std::to_string(frame) + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    char name[16];
    std::snprintf(name, sizeof name, "%06d.vga", frame);
    return terminal_test::ReadDump((work_ / "headless" / name).string());
  }
  // The picture checked against the headless frame at every pixel, within `tolerance` a channel.
  void ExpectFrame(const terminal_test::Image& image, const std::vector<std::uint8_t>& dump,
                   int tolerance, bool sixel) {
    ASSERT_EQ(image.error, "");
    ASSERT_FALSE(dump.empty());
    const host::TerminalGeometry geometry{kColumns, kRows, kCellWidth, kCellHeight};
    host::TerminalPlace place = host::FitInTerminal(geometry, kCellWidth, kCellHeight, true);
    // Sixel keeps off the last row, in whole bands of six pixel rows.
    if (sixel) place = host::LimitPicture(place, geometry, 1000, 1000, 6);
    ASSERT_EQ(image.width, place.width);
    ASSERT_EQ(image.height, place.height);
    int worst = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint32_t got = image.pixels[static_cast<std::size_t>(y * image.width + x)];
        const std::uint32_t want =
            terminal_test::DumpPixelUnder(dump, x, y, image.width, image.height);
        for (const int shift : {16, 8, 0}) {
          const int a = static_cast<int>((got >> shift) & 0xFF);
          const int b = static_cast<int>((want >> shift) & 0xFF);
          worst = std::max(worst, std::abs(a - b));
        }
      }
    }
    EXPECT_LE(worst, tolerance);
  }

  fs::path work_;
};

// The last image of a kind in the stream, from its first command on.
std::string LastFrom(const std::string& output, const std::string& start) {
  const std::size_t at = output.rfind(start);
  return at == std::string::npos ? std::string() : output.substr(at);
}

TEST_F(TerminalPty, KittyTerminalGetsItsPicturesAndItsKeysReleases) {
  std::vector<std::string> args = {"--terminal=kitty", "--start-at", "70f", "--paused"};
  args.insert(args.end(), kCheer.begin(), kCheer.end());
  PtyRun run({true, false}, args, work_ / "stderr");
  ASSERT_TRUE(run.ReadUntil("paused", 20)) << Stderr();
  EXPECT_NE(Stderr().find("terminal: kitty graphics protocol\n"), std::string::npos) << Stderr();
  EXPECT_NE(run.output().find("\x1b[>11u"), std::string::npos) << "no kitty keyboard protocol";
  ExpectFrame(terminal_test::ReadKittyImage(LastFrom(run.output(), "\x1b_Ga=T")), HeadlessFrame(70),
              0, false);
  // Ctrl+F9 resumes; Esc goes down and, a second later, up: cheerfire fades out and ends.
  run.Send("\x1b[20;5~");
  run.Send("\x1b[20;5:3~");
  run.Send("\x1b[27u");
  const std::size_t before = run.output().size();
  ASSERT_TRUE(run.ReadUntil("\x1b_Ga=T", 5, before));
  run.Send("\x1b[27;1:3u");
  EXPECT_EQ(run.Wait(20), 0) << Stderr();
  const std::string& out = run.output();
  const std::size_t restore = out.rfind("\x18\x1b[0m");
  ASSERT_NE(restore, std::string::npos) << "no restore bytes";
  const std::string tail = out.substr(restore);
  EXPECT_NE(tail.find("\x1b_Ga=d,d=A"), std::string::npos) << "the image was not deleted";
  EXPECT_NE(tail.find("\x1b[<u"), std::string::npos) << "the keyboard protocol was not popped";
  EXPECT_NE(tail.find("\x1b[?1049l"), std::string::npos) << "the normal screen did not come back";
  EXPECT_NE(Stderr().find("the program exited with code 0"), std::string::npos) << Stderr();
}

TEST_F(TerminalPty, SixelTerminalIsNamedAndDrawsThePicture) {
  std::vector<std::string> args = {"--terminal", "--frames", "3"};
  args.insert(args.end(), kCheer.begin(), kCheer.end());
  {
    PtyRun run({false, true}, args, work_ / "stderr");
    EXPECT_EQ(run.Wait(20), 0);
    EXPECT_NE(Stderr().find("terminal: real pixels as sixel"), std::string::npos) << Stderr();
    EXPECT_EQ(run.output().find("\x1b[>11u"), std::string::npos)
        << "the keyboard protocol of a terminal that did not offer it";
  }
  args = {"--terminal=sixel", "--start-at", "70f", "--paused"};
  args.insert(args.end(), kCheer.begin(), kCheer.end());
  PtyRun run({false, true}, args, work_ / "stderr");
  ASSERT_TRUE(run.ReadUntil("paused", 20)) << Stderr();
  EXPECT_NE(Stderr().find("terminal: sixel\n"), std::string::npos) << Stderr();
  // Registers in whole per cents: within 1.3 steps of 255.
  ExpectFrame(terminal_test::ReadSixel(LastFrom(run.output(), "\x1bP")), HeadlessFrame(70), 2,
              true);
  // Without the keyboard protocol, Ctrl+C is a byte: it stops the run as SIGINT does.
  run.Send("\x03");
  EXPECT_EQ(run.Wait(10), 130);
  EXPECT_NE(Stderr().find("stopped by SIGINT"), std::string::npos) << Stderr();
}

// A terminal that stops taking output (a stalled connection, a paused terminal) does not stop
// the machine's clock: frames are left out, the run reaches its end on time and ends.
TEST_F(TerminalPty, ATerminalThatTakesNothingLeavesTheClockRunning) {
  std::vector<std::string> args = {"--terminal", "--seconds", "3"};
  args.insert(args.end(), kCheer.begin(), kCheer.end());
  PtyRun run({false, false}, args, work_ / "stderr");
  ASSERT_TRUE(run.ReadUntil("\x1b[?1049h", 10)) << Stderr();
  const auto started = Clock::now();
  // 3 s of frames, then at most half a second for the last frame's bytes and a second for the
  // restore bytes before the run gives up on them.
  EXPECT_EQ(run.WaitWithoutReading(8), 0) << Stderr();
  const double took = std::chrono::duration<double>(Clock::now() - started).count();
  EXPECT_LT(took, 5.5);
  EXPECT_NE(Stderr().find("stopped by the host after 210 frames"), std::string::npos) << Stderr();
}

// Sizes no terminal has, from the terminal's reply or from the kernel: a cell size past reason
// is taken as not said, rows and columns are cut, and a pixel picture still past reason is
// drawn as half blocks, so that each run draws pictures of a sane size, ends at its limit and
// gives the terminal back.
TEST_F(TerminalPty, SizesPastReasonAreNotBelievedAndTheTerminalIsRestored) {
  // Half blocks of cells this many to a pixel are mostly blanks on 24-bit backgrounds.
  const std::string kSixel = "\x1bP0;1q", kKitty = "\x1b_Ga=T", kHalfBlocks = "\x1b[48;2;";
  struct Case {
    const char* what;
    TerminalKind kind;
    std::string picture;  // how it is drawn
  };
  const Case cases[] = {
      {"sixel, cells of 2,000,000,000 pixels", {false, true, "2000000000", "10"}, kSixel},
      {"kitty, cells 60,000 pixels wide", {true, false, "20", "60000"}, kKitty},
      {"sixel, cells past any integer", {false, true, "20", "99999999999999999999"}, kSixel},
      {"sixel, a pty of 65,535 x 65,535", {false, true, "20", "10", 65535, 65535}, kSixel},
      {"kitty, the largest cells believed on a pty of 65,535 x 65,535",
       {true, false, "256", "256", 65535, 65535},
       kHalfBlocks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Past the fire's black start, so that the half blocks have something to draw.
    std::vector<std::string> args = {"--terminal", "--start-at", "70f", "--frames", "73"};
    args.insert(args.end(), kCheer.begin(), kCheer.end());
    PtyRun run(c.kind, args, work_ / "stderr");
    ASSERT_EQ(run.Wait(30), 0) << Stderr();
    EXPECT_NE(Stderr().find("stopped by the host after 73 frames"), std::string::npos) << Stderr();
    const std::string& out = run.output();
    for (const std::string& picture : {kSixel, kKitty, kHalfBlocks}) {
      EXPECT_EQ(out.find(picture) != std::string::npos, picture == c.picture)
          << (picture == kSixel   ? "sixel"
              : picture == kKitty ? "kitty"
                                  : "half blocks");
    }
    if (c.picture != kHalfBlocks) {
      const terminal_test::Image image = c.picture == kSixel
                                             ? terminal_test::ReadSixel(LastFrom(out, kSixel))
                                             : terminal_test::ReadKittyImage(LastFrom(out, kKitty));
      EXPECT_EQ(image.error, "");
      EXPECT_GT(image.width, 0);
      EXPECT_LE(image.width, host::kMaxPicturePixels);
      EXPECT_LE(image.height, host::kMaxPicturePixels);
    }
    EXPECT_NE(out.find("\x1b[?1049l", out.rfind("\x18\x1b[0m")), std::string::npos)
        << "the normal screen did not come back";
  }
}

// Over SSH the link sets the pace: on a fast one every frame is shown; on one that carries
// 1 MB or 200 kB a second, frames are left out so that the picture stays within a frame or two
// of the run, and a key's answer (the paused line) comes within a tenth of a second.
TEST_F(TerminalPty, OverSshTheLinkSetsThePace) {
  struct Case {
    const char* what;
    double read_rate;
    double min_shown_share;  // of the run's frames
    double max_shown_share;
  };
  // A fast link shows nearly every frame on a quiet machine; on a busy one the reading side
  // itself falls behind at times, so the bound is half, far above what a fixed budget of 1 MB a
  // second gave (about one frame in nine).
  const Case cases[] = {
      {"a fast link", 0, 0.5, 1.0},
      {"1 MB a second", 1e6, 0.2, 0.5},
      {"200 kB a second", 200e3, 0.04, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session session;
    session.ssh = true;
    session.read_rate = c.read_rate;
    session.stats_path = (work_ / "stats").string();
    // Past the fire's black start: every frame is some 34 kB of half blocks.
    std::vector<std::string> args = {"--terminal", "--start-at", "70f", "--seconds", "8"};
    args.insert(args.end(), kCheer.begin(), kCheer.end());
    PtyRun run({}, args, work_ / "stderr", session);
    // Two seconds of play; then Ctrl+F9 pauses, and the line says so.
    ASSERT_TRUE(run.ReadUntilTime(3.0, 30)) << Stderr();
    const double seen_at_press = run.times_seen().back().virtual_seconds;
    const double pressed = run.Now();
    const std::size_t before = run.output().size();
    run.Send("\x1b[20;5~");
    ASSERT_TRUE(run.ReadUntil("paused at frame", 10, before)) << Stderr();
    const double paused_answer = run.Now() - pressed;
    ASSERT_TRUE(run.ReadUntil(":", 10, run.output().find("paused at frame", before)));
    // How far the picture read lagged behind the run when the key was pressed: the run paused
    // at the frame it had come to.
    const std::size_t number_at = run.output().find("paused at frame ", before) + 16;
    const double live_at_press = (std::atof(run.output().c_str() + number_at) + 1) / 70.086;
    const double lag_at_press = live_at_press - seen_at_press;
    run.Send("\x1b[20;5~");
    const std::size_t resumed_from = run.output().size();
    ASSERT_TRUE(run.ReadUntil("Esc ends", 10, resumed_from)) << Stderr();
    const double resumed_answer = run.Now() - pressed - paused_answer;
    EXPECT_EQ(run.Wait(60), 0) << Stderr();
    EXPECT_NE(Stderr().find("stopped by the host"), std::string::npos) << Stderr();
    // And how far the lag grew while the run played: the virtual time read against the time
    // it was read at, from the first line read up to the pause.
    const auto& seen = run.times_seen();
    ASSERT_GE(seen.size(), 3u);
    double worst_lag = 0;
    for (const auto& s : seen) {
      if (s.virtual_seconds > 2.9) break;
      const double lag = (s.read_at - seen.front().read_at) -
                         (s.virtual_seconds - seen.front().virtual_seconds);
      worst_lag = std::max(worst_lag, lag);
    }
    std::ifstream stats_file(session.stats_path);
    std::string key;
    double shown = 0, dropped = 0;
    for (double value; stats_file >> key >> value;) {
      if (key == "shown:") shown = value;
      if (key == "dropped:") dropped = value;
    }
    const double share = shown / (shown + dropped);
    std::printf("%s: %.0f of %.0f frames shown, lag %.0f ms at the key, grown by %.0f ms at "
                "worst, pause answered in %.0f ms, resume in %.0f ms\n",
                c.what, shown, shown + dropped, lag_at_press * 1000, worst_lag * 1000,
                paused_answer * 1000, resumed_answer * 1000);
    // Frames are left out where the link is slow, whatever the build.
    if (c.read_rate > 0) {
      EXPECT_LT(share, 0.9);
    }
    if (TIMING_BOUNDS) {
      EXPECT_GE(share, c.min_shown_share);
      EXPECT_LE(share, c.max_shown_share);
      // A frame's own bytes take 34 ms at 1 MB a second and 170 ms at 200 kB; the line's time
      // is rounded to a tenth of a second.
      const double frame_time = c.read_rate > 0 ? 34e3 / c.read_rate : 0.015;
      EXPECT_LE(lag_at_press, 2 * frame_time + 0.1);
      EXPECT_LE(worst_lag, 2 * frame_time + 0.1);
      EXPECT_LE(paused_answer, 0.1);
    }
  }
}

// Auto's pixel mode on a terminal that cannot take it at the full rate (here one that reads
// 1 MB a second, where a sixel frame is some 100 kB) moves down to half blocks, and says so
// once, at the end.
TEST_F(TerminalPty, AutoMovesDownFromAPixelModeThatFallsBehind) {
  std::vector<std::string> args = {"--terminal", "--start-at", "70f", "--seconds", "5"};
  args.insert(args.end(), kCheer.begin(), kCheer.end());
  Session session;
  session.read_rate = 1e6;
  session.stats_path = (work_ / "stats").string();
  PtyRun run({false, true}, args, work_ / "stderr", session);
  ASSERT_EQ(run.Wait(60), 0) << Stderr();
  const std::string err = Stderr();
  EXPECT_NE(err.find("terminal: real pixels as sixel"), std::string::npos) << err;
  const std::string moved = "terminal: half blocks in 24-bit colour from now on: sixel fell behind";
  ASSERT_NE(err.find(moved), std::string::npos) << err;
  EXPECT_EQ(err.find(moved), err.rfind(moved)) << "said more than once: " << err;
  // Half blocks drawn after the sixel images, and the status line said it meanwhile.
  const std::string& out = run.output();
  EXPECT_GT(out.rfind("\x1b[48;2;"), out.rfind("\x1bP0;1q")) << "no half blocks after the sixel";
  EXPECT_NE(out.find("half blocks in 24-bit colour now: sixel fell behind"), std::string::npos)
      << out.substr(out.rfind("cheerfire  ") - 200, 400);
}

// A terminal without cursor addressing is refused before anything is written to it.
TEST_F(TerminalPty, ADumbTerminalIsRefusedNamingHeadless) {
  Session session;
  session.term = "dumb";
  PtyRun run({}, {"--terminal", "--seconds", "1"}, work_ / "stderr", session);
  EXPECT_EQ(run.Wait(20), 1) << Stderr();
  EXPECT_NE(Stderr().find("TERM=dumb"), std::string::npos) << Stderr();
  EXPECT_NE(Stderr().find("--headless"), std::string::npos) << Stderr();
  EXPECT_EQ(run.output().find("\x1b["), std::string::npos) << "escapes written to a dumb terminal";
}

}  // namespace


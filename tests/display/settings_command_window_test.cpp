// 'rorovidu settings' run as a user runs it, on a virtual display: the test finds the program's
// window through the X server and types at it there, as a person at the keyboard would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "player/child_process.h"
#include "support/cfg_text.h"
#include "support/temp_settings_folder.h"

// Xlib's macros (True, None, Status...) stay out of everything included before.
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "support/x_connection.h"

namespace {

namespace fs = std::filesystem;
using playertest::Child;
using playertest::Result;
using support::CfgKeys;
using support::ReadFileBytes;

constexpr auto kPatience = std::chrono::seconds(20);

class XServer {
 public:
  bool connected() const { return connection_.connected(); }

  // The program's window once it is on the screen: GTK marks its windows with the process id.
  std::optional<Window> WaitForWindowOf(pid_t pid) {
    return connection_.WaitForWindow(
        [&](Window window) { return PidOf(window) == pid && connection_.Viewable(window); },
        std::chrono::milliseconds(20), kPatience);
  }

  // There is no window manager to give the window the keyboard; the test gives it itself.
  void Type(Window window, std::initializer_list<KeySym> keys) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    for (KeySym key : keys) {
      const KeyCode code = XKeysymToKeycode(display_, key);
      ASSERT_NE(code, 0) << "the display has no key for " << XKeysymToString(key);
      XTestFakeKeyEvent(display_, code, True, CurrentTime);
      XTestFakeKeyEvent(display_, code, False, CurrentTime);
      XSync(display_, False);
    }
  }

 private:
  std::optional<pid_t> PidOf(Window window) {
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
      pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr)
      XFree(data);
    return pid;
  }

  support::XConnection connection_;
  Display* display_ = connection_.display();
};

// One connection for the whole run: when its last client leaves, the X server resets, and for a
// moment after that it takes no new ones.
XServer& TheXServer() {
  static XServer server;
  return server;
}

long NominalBitrate(const std::string& path) {
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0)
    return -1;
  const long bitrate = ov_info(&file, -1)->bitrate_nominal;
  ov_clear(&file);
  return bitrate;
}

class SettingsCommandWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TheXServer().connected()) << "no display; this test runs under xvfb-run";
    const char* bin = std::getenv("ROROVIDU_BIN_DIR");
    program_ = std::string(bin != nullptr ? bin : "") + "/rorovidu";
    ASSERT_TRUE(fs::exists(program_)) << "the program is not built: " << program_;
    std::string pattern = (fs::temp_directory_path() / "settings_command_test.XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    config_ = root_ + "/config";
    fs::create_directories(config_);
  }
  void TearDown() override {
    if (!root_.empty())
      fs::remove_all(root_);
  }

  std::string CfgPath() const { return config_ + "/Encoder.cfg"; }

  Result Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program_);
    Child child(arguments, root_ + "/run", {});
    return child.Wait();
  }

  // Opens the dialog, types the keys at it and waits for the program to end.
  Result RunDialog(std::initializer_list<KeySym> keys) {
    Child child({program_, "settings", "--config-dir", config_}, root_ + "/dialog", {});
    const std::optional<Window> window = TheXServer().WaitForWindowOf(child.pid());
    if (!window) {
      ADD_FAILURE() << "the settings dialog never appeared";
      return {};
    }
    TheXServer().Type(*window, keys);
    std::optional<Result> result = child.WaitFor(kPatience);
    if (!result) {
      ADD_FAILURE() << "the program went on running after the keys";
      return {};
    }
    return *result;
  }

  std::string program_, root_, config_;
};

constexpr const char* kHandMade =
    "; written by hand\r\n"
    "[aotuvEncoder]\r\n"
    "Quality=55\r\n"
    "Bitrate=192\r\n"
    "UseChannelCoupling=FALSE\r\n"
    "Remark=kept as it is\r\n";

// OK is the default button, so Enter saves what the dialog shows: here what the module makes of
// a missing settings file.
TEST_F(SettingsCommandWindow, EnterSavesTheSettingsAndPrintsThem) {
  Result result = RunDialog({XK_Return});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string printed =
      "UseChannelCoupling=TRUE\nBitrate=128\nQuality=40\nLPF CutOff Freq=-1\nMinBitrate=48\n"
      "MaxBitrate=352\nUseBitrateLimit=FALSE\nUseHardLimit=FALSE\n";
  EXPECT_EQ(result.out, printed);
  EXPECT_EQ(result.err, "");
  ASSERT_TRUE(fs::exists(CfgPath()));
  const std::map<std::string, std::string> keys = CfgKeys(ReadFileBytes(CfgPath()));
  EXPECT_EQ(keys.size(), 8u);
  std::string fromFile;
  for (const char* key : {"UseChannelCoupling", "Bitrate", "Quality", "LPF CutOff Freq",
                          "MinBitrate", "MaxBitrate", "UseBitrateLimit", "UseHardLimit"}) {
    ASSERT_EQ(keys.count(key), 1u) << key;
    fromFile += std::string(key) + "=" + keys.at(key) + "\n";
  }
  EXPECT_EQ(fromFile, printed);
}

TEST_F(SettingsCommandWindow, EscapeLeavesTheSettingsFileAsItWas) {
  for (const char* before : {static_cast<const char*>(nullptr), kHandMade}) {
    SCOPED_TRACE(before != nullptr ? "a hand-made file" : "no file");
    fs::remove(CfgPath());
    struct stat statusBefore {};
    if (before != nullptr) {
      std::ofstream(CfgPath(), std::ios::binary) << before;
      ASSERT_EQ(stat(CfgPath().c_str(), &statusBefore), 0);
    }
    Result result = RunDialog({XK_Escape});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("the settings dialog was closed without saving"), std::string::npos)
        << result.err;
    if (before == nullptr) {
      EXPECT_FALSE(fs::exists(CfgPath()));
      continue;
    }
    EXPECT_EQ(ReadFileBytes(CfgPath()), before);
    struct stat statusAfter {};
    ASSERT_EQ(stat(CfgPath().c_str(), &statusAfter), 0);
    EXPECT_EQ(statusAfter.st_ino, statusBefore.st_ino) << "the file was replaced";
    EXPECT_EQ(statusAfter.st_mtim.tv_nsec, statusBefore.st_mtim.tv_nsec);
  }
}

// The focus starts on OK; Tab takes it to the mode list, where the arrow keys choose.
TEST_F(SettingsCommandWindow, AChoiceInTheDialogIsWhatTheNextEncodingUses) {
  struct Case {
    const char* before;
    std::initializer_list<KeySym> keys;
    const char* bitrate;
    const char* quality;
    const char* coupling;
  };
  const Case cases[] = {
      {nullptr, {XK_Tab, XK_Down, XK_Return}, "160", "40", "TRUE"},
      {kHandMade, {XK_Tab, XK_End, XK_Return}, "352", "55", "FALSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitrate);
    fs::remove(CfgPath());
    if (c.before != nullptr)
      std::ofstream(CfgPath(), std::ios::binary) << c.before;
    Result dialog = RunDialog(c.keys);
    ASSERT_EQ(dialog.exitCode, 0) << dialog.err;
    std::map<std::string, std::string> keys = CfgKeys(ReadFileBytes(CfgPath()));
    EXPECT_EQ(keys["Bitrate"], c.bitrate);
    // What the keys did not touch stays as the file had it.
    EXPECT_EQ(keys["Quality"], c.quality);
    EXPECT_EQ(keys["UseChannelCoupling"], c.coupling);

    Result shown = Run({"settings", "--show", "--config-dir", config_});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, dialog.out);

    const std::string output = root_ + "/encoded.ogg";
    Result encoded =
        Run({"encode", "--config-dir", config_, "--quiet", "--test-signal", "1", "-o", output});
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    EXPECT_EQ(NominalBitrate(output), std::stol(c.bitrate) * 1000);
  }
}

}  // namespace

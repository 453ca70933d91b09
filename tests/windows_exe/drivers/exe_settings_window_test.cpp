// 'rorovidu.exe settings' on a virtual display: the module's own dialog resource 102, created by
// the real user32 and comctl32 of Wine, shown through the X server and typed at from outside the
// program as a person at the keyboard would.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "exe_fixture.h"
#include "support/cfg_text.h"

// Xlib's macros (True, None, Status...) stay out of everything included before.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "support/x_connection.h"

namespace exetest {
namespace {

constexpr auto kPatience = std::chrono::seconds(30);
constexpr const char* kCaption = "Vorbis aoTuV Beta4.51 出力設定 [051119]";
constexpr const char* kKeys[] = {"UseChannelCoupling", "Bitrate",     "Quality",
                                 "LPF CutOff Freq",    "MinBitrate",  "MaxBitrate",
                                 "UseBitrateLimit",    "UseHardLimit"};

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned long> values;
  unsigned long at(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

class XServer {
 public:
  bool connected() const { return connection_.connected(); }

  // Wine names its windows' class after the program; the dialog is the one of any size.
  std::optional<Window> WaitForDialog() {
    return connection_.WaitForWindow(
        [&](Window window) { return IsOurs(window) && connection_.Viewable(window, 100); },
        std::chrono::milliseconds(50), kPatience);
  }

  std::string NameOf(Window window) {
    const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display_, window, name, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
      text.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr)
      XFree(data);
    return text;
  }

  Pixels Capture(Window window) {
    XWindowAttributes attributes{};
    Pixels pixels;
    if (XGetWindowAttributes(display_, window, &attributes) == 0)
      return pixels;
    XImage* image =
        XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
      return pixels;
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x)
        pixels.values.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return pixels;
  }

 private:
  bool IsOurs(Window window) {
    XClassHint hint{};
    const bool ours = XGetClassHint(display_, window, &hint) != 0 && hint.res_class != nullptr &&
                      std::string(hint.res_class) == "rorovidu.exe";
    if (hint.res_name != nullptr)
      XFree(hint.res_name);
    if (hint.res_class != nullptr)
      XFree(hint.res_class);
    return ours;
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

class ExeSettingsWindow : public WindowsProgram {
 protected:
  // A server session left from an earlier run would hold its desktop on that run's display, which
  // is gone; this run's programs start a session of their own on this one, and end it with the
  // display.
  static void StopWineServer() {
    const std::string prefix = "WINEPREFIX=" + Setting("ROROVIDU_WINE_PREFIX");
    Child stop({"env", prefix, "wineserver", "-k"},
               (fs::temp_directory_path() / "wineserver").string(), {});
    stop.Wait();
  }
  static void SetUpTestSuite() { StopWineServer(); }
  static void TearDownTestSuite() { StopWineServer(); }

  void SetUp() override {
    WindowsProgram::SetUp();
    ASSERT_TRUE(TheXServer().connected()) << "no display; this test runs under xvfb-run";
  }

  std::string CfgPath() const { return config_ + "/Encoder.cfg"; }

  // The program's dialog, once it is on the screen.
  struct Session {
    std::unique_ptr<Child> child;
    Window window = 0;
  };
  Session Open(std::vector<std::string> command) {
    Session session{std::make_unique<Child>(std::move(command), root_ + "/dialog", Child::Setup{}),
                    0};
    if (auto window = TheXServer().WaitForDialog())
      session.window = *window;
    return session;
  }

  // Keys as the X server delivers them, one after the other.
  void Type(const Session& session, const std::vector<std::string>& keys) {
    std::vector<std::string> command{"xdotool", "key",      "--delay",
                                     "50",      "--window", std::to_string(session.window)};
    command.insert(command.end(), keys.begin(), keys.end());
    Result typed = RunTool(command);
    EXPECT_EQ(typed.exitCode, 0) << typed.err;
  }

  Result Close(Session& session, const std::vector<std::string>& keys) {
    Type(session, keys);
    std::optional<Result> result = session.child->WaitFor(kPatience);
    if (!result) {
      ADD_FAILURE() << "the program went on running after the keys";
      return {};
    }
    return *result;
  }

  Result RunDialog(const std::vector<std::string>& keys) {
    Session session = Open(Command({"settings"}));
    if (session.window == 0) {
      ADD_FAILURE() << "the settings dialog never appeared";
      return {};
    }
    return Close(session, keys);
  }
};

constexpr const char* kHandMade =
    "; written by hand\r\n"
    "[aotuvEncoder]\r\n"
    "Quality=55\r\n"
    "Bitrate=192\r\n"
    "UseChannelCoupling=FALSE\r\n"
    "Remark=kept as it is\r\n";

// The window is the module's resource 102: its caption is the template's, in Japanese. The
// screenshot lies beside the one of the Linux build's dialog, for a person to compare.
TEST_F(ExeSettingsWindow, ShowsTheModulesDialogResource) {
  Session session = Open(Command({"settings"}));
  ASSERT_NE(session.window, 0u) << "the settings dialog never appeared";
  EXPECT_EQ(TheXServer().NameOf(session.window), kCaption);
  const std::string screenshot = Setting("ROROVIDU_SCREENSHOT_PATH");
  ASSERT_FALSE(screenshot.empty()) << "no screenshot path";
  fs::remove(screenshot);
  // The window shows before every control has painted its text.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Result shot = RunTool({"import", "-window", std::to_string(session.window), screenshot});
  EXPECT_EQ(shot.exitCode, 0) << shot.err;
  EXPECT_TRUE(fs::exists(screenshot));
  Result result = Close(session, {"Escape"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST_F(ExeSettingsWindow, EscapeClosesItAndWritesNothing) {
  for (const char* before : {static_cast<const char*>(nullptr), kHandMade}) {
    SCOPED_TRACE(before != nullptr ? "a hand-made file" : "no file");
    fs::remove(CfgPath());
    if (before != nullptr)
      WriteBytes(CfgPath(), Bytes(before, before + std::strlen(before)));
    Result result = RunDialog({"Escape"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(Contains(result.err, "the settings dialog was closed without saving"))
        << result.err;
    if (before == nullptr)
      EXPECT_FALSE(fs::exists(CfgPath()));
    else
      EXPECT_EQ(ReadBytes(CfgPath()), Bytes(before, before + std::strlen(before)));
  }
}

// OK is the default button, so Enter saves what the dialog shows: here what the module makes of
// a missing settings file, all eight keys of it, in the file and on standard output.
TEST_F(ExeSettingsWindow, EnterWritesAllEightKeys) {
  Result result = RunDialog({"Return"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string printed =
      "UseChannelCoupling=TRUE\r\nBitrate=128\r\nQuality=40\r\nLPF CutOff Freq=-1\r\n"
      "MinBitrate=48\r\nMaxBitrate=352\r\nUseBitrateLimit=FALSE\r\nUseHardLimit=FALSE\r\n";
  EXPECT_EQ(result.out, printed);
  ASSERT_TRUE(fs::exists(CfgPath()));
  const Bytes file = ReadBytes(CfgPath());
  const std::map<std::string, std::string> keys =
      support::CfgKeys(std::string(file.begin(), file.end()));
  EXPECT_EQ(keys.size(), 8u);
  std::string fromFile;
  for (const char* key : kKeys) {
    ASSERT_EQ(keys.count(key), 1u) << key;
    fromFile += std::string(key) + "=" + keys.at(key) + "\r\n";
  }
  EXPECT_EQ(fromFile, printed);
}

// Without --config-dir the settings live where a Windows user's programs keep theirs: the
// roaming application data folder, in RoRovidu.
TEST_F(ExeSettingsWindow, EnterWritesIntoTheUsersApplicationDataFolder) {
  const fs::path users = fs::path(Setting("ROROVIDU_WINE_PREFIX")) / "drive_c" / "users";
  auto folders = [&users] {
    std::vector<fs::path> found;
    for (const auto& user : fs::directory_iterator(users)) {
      const fs::path folder = user.path() / "AppData" / "Roaming" / "RoRovidu";
      if (fs::exists(folder))
        found.push_back(folder);
    }
    return found;
  };
  for (const fs::path& folder : folders())
    fs::remove_all(folder);
  Session session = Open({"env", "-u", "ROROVIDU_CONFIG_DIR", Setting("ROROVIDU_WINE_RUN"),
                          Setting("ROROVIDU_WINE_PREFIX"), program_, "settings"});
  ASSERT_NE(session.window, 0u) << "the settings dialog never appeared";
  Result result = Close(session, {"Return"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::vector<fs::path> written = folders();
  ASSERT_EQ(written.size(), 1u);
  const Bytes file = ReadBytes((written.front() / "Encoder.cfg").string());
  EXPECT_EQ(support::CfgKeys(std::string(file.begin(), file.end())).size(), 8u);
  fs::remove_all(written.front());
}

// In quality mode the focus goes from OK through the mode list to the quality slider; the arrow
// keys move it there, the readouts beside it follow, and OK saves the new quality.
TEST_F(ExeSettingsWindow, ASliderMovedByTheKeysChangesTheReadouts) {
  const std::string quality = "[aotuvEncoder]\r\nBitrate=-1\r\nQuality=40\r\n";
  WriteBytes(CfgPath(), Bytes(quality.begin(), quality.end()));
  Session session = Open(Command({"settings"}));
  ASSERT_NE(session.window, 0u) << "the settings dialog never appeared";
  Type(session, {"Tab", "Tab"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Pixels before = TheXServer().Capture(session.window);
  Type(session, {"Right", "Right", "Right", "Right", "Right"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Pixels after = TheXServer().Capture(session.window);
  ASSERT_GT(before.width, 0);
  ASSERT_EQ(before.width, after.width);
  ASSERT_EQ(before.height, after.height);
  // The readouts stand right of the slider (which ends 114 of the dialog's 215 units across), in
  // the upper group (its lower edge at 60 of 149 units down).
  int changed = 0;
  for (int y = 0; y < before.height * 60 / 149; ++y) {
    for (int x = before.width * 116 / 215; x < before.width; ++x)
      changed += before.at(x, y) != after.at(x, y) ? 1 : 0;
  }
  EXPECT_GT(changed, 20) << "no readout changed while the slider moved";
  Result result = Close(session, {"Return"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const Bytes file = ReadBytes(CfgPath());
  EXPECT_EQ(support::CfgKeys(std::string(file.begin(), file.end()))["Quality"], "45");
}

}  // namespace
}  // namespace exetest

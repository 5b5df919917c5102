// Test entry for the desktop tests: a private scheduler, Xvfb with the openbox window manager, a
// Russian locale generated for the run, and Qt on X with its translations, as users run kestor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/qt/desktop.h"
#include "sandbox_environment.h"
#include "unit/temp_dir.h"

namespace {

using namespace kestor::test;

std::unique_ptr<CupsSandbox> sandbox;

class SandboxEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    sandbox = std::make_unique<CupsSandbox>();
    for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME"}) {
      setenv(name, sandbox->Environment().at(name).c_str(), 1);
    }
    unsetenv("LPDEST");
    unsetenv("PRINTER");
  }
  void TearDown() override { sandbox.reset(); }
};

// ru_RU.UTF-8 compiled into a folder of the run's own (LOCPATH), so the machine's locales
// need not include it.
void UseRussianLocale(const std::filesystem::path& folder) {
  const ProcessResult made =
      RunProcess({"localedef", "-i", "ru_RU", "-f", "UTF-8", (folder / "ru_RU.UTF-8").string()},
                 CurrentEnvironment(), folder, 120s);
  if (made.exitCode != 0) throw std::runtime_error("localedef failed: " + made.err);
  setenv("LOCPATH", folder.c_str(), 1);
  setenv("LANG", "ru_RU.UTF-8", 1);
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) unsetenv(name);
}

// openbox, once it has taken the display over (it names itself on the root window).
std::unique_ptr<BackgroundProcess> StartWindowManager(const XvfbDisplay& display) {
  EnvMap env = CurrentEnvironment();
  env["DISPLAY"] = display.Name();
  auto manager = std::make_unique<BackgroundProcess>(
      std::vector<std::string>{"openbox", "--sm-disable"}, env, std::filesystem::path("/"));
  const bool running = WaitFor([&] {
    const ProcessResult check =
        RunProcess({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, env, "/", 5s);
    return check.out.find("window id") != std::string::npos;
  });
  if (!running) throw std::runtime_error("openbox did not start: " + manager->Output());
  return manager;
}

}  // namespace

CupsSandbox& Sandbox() { return *sandbox; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // listing needs no desktop
  const TempDir locales;
  UseRussianLocale(locales.Path());
  const XvfbDisplay display;
  const std::unique_ptr<BackgroundProcess> windowManager = StartWindowManager(display);
  setenv("DISPLAY", display.Name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication app(argc, argv);
  platform::InstallQtTranslations();
  ::testing::AddGlobalTestEnvironment(new SandboxEnvironment);  // gtest owns it
  return RUN_ALL_TESTS();
}

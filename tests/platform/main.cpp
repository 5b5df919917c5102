// Test entry for the platform tests: a private scheduler, a QApplication offscreen, GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "sandbox_environment.h"

namespace {

// Created in the environment's SetUp and destroyed in its TearDown; tests reach it through
// Sandbox().
std::unique_ptr<kestor::test::CupsSandbox> sandbox;

class SandboxEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    sandbox = std::make_unique<kestor::test::CupsSandbox>();
    // Points the print client's server, its configuration and HOME at the sandbox, so every print
    // in the tests reaches the private scheduler.
    for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME"}) {
      setenv(name, sandbox->Environment().at(name).c_str(), 1);
    }
    // Without LPDEST and PRINTER, the default destination comes from the sandbox rather than the
    // caller's shell.
    unsetenv("LPDEST");
    unsetenv("PRINTER");
  }
  void TearDown() override { sandbox.reset(); }
};

}  // namespace

kestor::test::CupsSandbox& Sandbox() { return *sandbox; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Set before QApplication is built, because the platform plugin is chosen when the application
  // starts.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::AddGlobalTestEnvironment(new SandboxEnvironment);  // gtest owns it
  return RUN_ALL_TESTS();
}

// A test fixture that starts from a fresh run's globals: the default settings, no batch use, and
// a temporary folder for its files.
#pragma once

#include <gtest/gtest.h>

#include "app/settings.h"
#include "temp_dir.h"

class FreshRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings = TSettingsRec::Defaults();
    BatchMode = false;
  }
  void TearDown() override { BatchMode = false; }

  TempDir dir;
};

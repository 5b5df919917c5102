// A test fixture that starts from a fresh run's state: the default settings, no batch use, and
// a temporary folder for its files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "output/output_request.h"
#include "settings/settings.h"
#include "temp_dir.h"

class FreshRunTest : public ::testing::Test {
 protected:
  // What an output operation on `fileName` is asked to do under the fixture's settings.
  OutputRequest Request(const std::string& fileName) const {
    return {
        .fileName = fileName, .leftIndent = settings.LeftIndent(), .eraseAfterwards = batchMode};
  }

  TempDir dir;
  TSettingsRec settings = TSettingsRec::Defaults();
  bool batchMode = false;
};

// What the dialog tests share: a fresh run's globals in an empty current folder, and a way to
// answer the modal dialogs that an action opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/settings.h"
#include "platform/qt_printer.h"
#include "unit/temp_dir.h"

// Runs `step` on the first modal dialog of the given class once the next action has opened it.
inline void OnModal(const char* className, std::function<void(QWidget*)> step) {
  auto tick = std::make_shared<std::function<void(int)>>();
  *tick = [=](int attempt) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->inherits(className)) {
      step(modal);
    } else if (attempt < 1000) {
      QTimer::singleShot(10, [=] { (*tick)(attempt + 1); });
    } else {
      ADD_FAILURE() << "no " << className << " came up";
    }
  };
  QTimer::singleShot(0, [=] { (*tick)(0); });
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UsePrinter(printer);
    BatchMode = false;
    Settings = TSettingsRec{};
  }

  TempDir dir;
  CurrentDirectory inDir{dir.Path()};
  platform::QtCupsPrinter printer;
};

// What the dialog tests share: a fresh run's state in an empty current folder, and a way to
// answer the modal dialogs that an action opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>

#include "platform/qt/qt_printer.h"
#include "startup/run_state.h"
#include "unit/temp_dir.h"

// Runs `step` on the first modal dialog of the given class once the next action has opened it.
inline void OnModal(const char* className, std::function<void(QWidget*)> step) {
  // The poll timer belongs to the application and goes once it has done its work.
  auto* poll = new QTimer(QApplication::instance());
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [=, attempts = 0]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    const bool found = modal != nullptr && modal->inherits(className);
    if (found || ++attempts >= 1000) {
      poll->stop();
      poll->deleteLater();
    }
    if (found) {
      step(modal);
    } else if (attempts >= 1000) {
      ADD_FAILURE() << "no " << className << " came up";
    }
  });
  poll->start();
}

class DialogTest : public ::testing::Test {
 protected:
  TempDir dir;
  CurrentDirectory inDir{dir.Path()};
  platform::QtCupsPrinter printer;
  RunState run{printer};
};

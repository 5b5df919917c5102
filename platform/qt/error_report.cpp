// The error box and its copy on standard error.
#include "platform/error_report.h"

#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "platform/app_title.h"
#include "platform/qt/desktop.h"
#include "platform/qt/display.h"

namespace platform {

void ReportError(const std::exception& error) {
  const std::string message = ReportedMessage(error.what());
  std::cerr << "kestor: " << ReportedLine(error) << std::endl;
  if (CanShowWindows()) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                    QString::fromUtf8(message), QMessageBox::Ok, QApplication::activeWindow());
    // The preview is kept above all other windows; the box that blocks both windows must never
    // hide behind it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    KeepAboveKeptWindows(box);
    box.exec();
  }
}

}  // namespace platform

// The error box and its copy on standard error.
#include "platform/qt/error_report.h"

#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "platform/app_title.h"
#include "platform/error_report.h"
#include "platform/exceptions.h"
#include "platform/qt/desktop.h"
#include "platform/qt/display.h"
#include "platform/qt/error_box.h"

namespace platform {

void FillErrorBox(QMessageBox& box, const std::exception& error) {
  box.setText(QString::fromUtf8(ReportedMessage(error.what())));
  // The cause behind a fixed message (the scheduler that does not answer, the queue it did not
  // find), under it: a desktop user never sees standard error.
  const auto* own = dynamic_cast<const Exception*>(&error);
  box.setInformativeText(own != nullptr ? QString::fromUtf8(own->Detail()) : QString());
}

void ReportError(const std::exception& error) {
  const std::string message = ReportedMessage(error.what());
  std::cerr << "kestor: " << ReportedLine(error) << std::endl;
  if (CanShowWindows()) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                    QString::fromUtf8(message), QMessageBox::Ok, QApplication::activeWindow());
    // The preview is kept above all other windows; the box that blocks both windows must never
    // hide behind it.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    FillErrorBox(box, error);
    KeepAboveKeptWindows(box);
    box.exec();
  }
}

}  // namespace platform

// The error box's texts: the fixed message, and the cause under it where the error has one.
#include "platform/qt/error_box.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <stdexcept>

#include "platform/exceptions.h"

namespace {

TEST(ErrorBoxTest, ShowsTheFixedMessageAndTheCauseUnderIt) {
  QMessageBox box;
  platform::FillErrorBox(
      box, EPrinter("There is no default printer currently selected",
                    "the print scheduler at /tmp/cups.sock does not answer: Connection refused"));
  EXPECT_EQ(box.text().toStdString(), "There is no default printer currently selected.");
  EXPECT_EQ(box.informativeText().toStdString(),
            "the print scheduler at /tmp/cups.sock does not answer: Connection refused");

  // An error without a cause leaves nothing of the one before under its message.
  platform::FillErrorBox(box, std::runtime_error("Ошибка"));
  EXPECT_EQ(box.text().toStdString(), "Ошибка.");
  EXPECT_EQ(box.informativeText().toStdString(), "");
}

}  // namespace

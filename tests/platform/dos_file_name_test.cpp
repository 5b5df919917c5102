// A report named in the DOS code page, taken over by the dialog after a failed batch print: the
// name's bytes reach the file, though the field can only show it with replacement characters.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include "dialog_fixture.h"
#include "platform/exceptions.h"
#include "sandbox_environment.h"
#include "ui/form1.h"

namespace {

namespace fs = std::filesystem;

using DosFileNameTest = DialogTest;

TEST_F(DosFileNameTest, DialogPrintsAndDeletesAReportWhoseNameIsNoUtf8) {
  const std::string name = "\x8e\xe2\xe7\xa5\xe2 1.TXT";  // Отчет 1.TXT in CP866
  const fs::path report = dir.Path() / name;
  std::ofstream(report, std::ios::binary) << "line\r\n";
  const std::size_t before = Sandbox().StoredJobs().size();

  // The batch print failed; the dialog opens on the report handed over.
  const StartupResult start =
      RunStartup(run, {name, "", ""}, Exception("The printer did not take the whole job: test"));
  ASSERT_TRUE(start.error);
  auto form = std::make_unique<TForm1>(run, printer, start.shown);
  EXPECT_EQ(form->FileName(), name);
  EXPECT_TRUE(form->Button4->isEnabled()) << "the file is found by its own bytes";

  // Print prints it and deletes it.
  form->Button4->click();
  EXPECT_EQ(Sandbox().WaitForJobs(before + 1).size(), before + 1);
  EXPECT_FALSE(fs::exists(report));

  // A name the user types in is the field's text.
  form->Edit3->setText(QString::fromUtf8("Б.TXT"));
  EXPECT_EQ(form->FileName(), "Б.TXT");
}

}  // namespace

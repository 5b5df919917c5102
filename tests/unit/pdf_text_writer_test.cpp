// The streaming PDF writer: pages reach the sink as they are finished, and the cross-reference
// table points at every object (readers that rebuild a broken table would hide a wrong one).
#include "platform/cups/pdf_text_writer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/cups/font_face.h"

namespace {

std::unique_ptr<platform::FontFace> Mono() {
  return platform::FontFace::Open({.family = "Liberation Mono", .points = 10, .dpi = 600});
}

TEST(PdfTextWriterTest, EachPageIsHandedOnWhenItIsFinished) {
  const auto face = Mono();
  ASSERT_NE(face, nullptr);
  std::string received;
  platform::PdfTextWriter pdf([&](std::string_view bytes) { received += bytes; }, {}, *face,
                              "title");
  pdf.Text(0, 0, "first page (with delimiters) \\ and \r");
  const std::size_t beforeNewPage = received.size();
  pdf.NewPage();
  EXPECT_GT(received.size(), beforeNewPage);
  EXPECT_NE(received.find("first page \\(with delimiters\\) \\\\ and \\r"), std::string::npos);
  pdf.Text(0, 100, "second");
  EXPECT_EQ(received.find("second"), std::string::npos) << "an open page stays with the writer";
  pdf.Finish();
  EXPECT_NE(received.find("second"), std::string::npos);
  EXPECT_EQ(pdf.PageCount(), 2u);
}

TEST(PdfTextWriterTest, CrossReferenceTablePointsAtEveryObject) {
  const auto face = Mono();
  ASSERT_NE(face, nullptr);
  std::string doc;
  platform::PdfTextWriter pdf([&](std::string_view bytes) { doc += bytes; }, {}, *face, "печать");
  for (int page = 0; page < 30; ++page) {
    for (int line = 0; line < 70; ++line)
      pdf.Text(0, line * 96, std::string(90, '\xC0' + line % 32));
    pdf.NewPage();
  }
  pdf.Finish();

  const std::size_t xref = doc.rfind("\nxref\n");
  ASSERT_NE(xref, std::string::npos);
  const std::smatch start = [&] {
    std::smatch m;
    static const std::regex re("startxref\n([0-9]+)\n%%EOF\n$");
    std::regex_search(doc, m, re);
    return m;
  }();
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(std::stoul(start[1]), xref + 1);
  std::size_t at = doc.find('\n', xref + 6) + 1;  // after "0 N"
  const int count = std::stoi(doc.substr(doc.find(' ', xref + 6) + 1));
  at += 20;  // the free entry of object 0
  for (int object = 1; object < count; ++object, at += 20) {
    const std::size_t offset = std::stoul(doc.substr(at, 10));
    EXPECT_EQ(
        doc.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"),
        0)
        << "object " << object;
  }
  EXPECT_EQ(doc.compare(at, 7, "trailer"), 0);
}

}  // namespace

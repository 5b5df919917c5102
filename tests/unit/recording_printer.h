// A printer with fixed metrics that records what the text device asks of it.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/exceptions.h"
#include "platform/printer.h"

struct RecordingPrinter final : TPrinter {
  struct Call {
    Call(std::string w, int cx = 0, int cy = 0, std::string t = {})
        : what(std::move(w)), x(cx), y(cy), text(std::move(t)) {}
    Call(std::string w, TextFont f) : what(std::move(w)), x(0), y(0), font(std::move(f)) {}
    std::string what;  // "font", "orientation", "begin", "text", "page", "end", "abort"
    int x;
    int y;
    std::string text;
    TextFont font;  // of "font"
    friend bool operator==(const Call&, const Call&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Call& c) {
      if (c.what == "font") {
        return os << "font(\"" << c.font.face << "\"," << c.font.points << "," << int{c.font.style}
                  << "," << int{c.font.charset} << ")";
      }
      return os << c.what << "(" << c.x << "," << c.y << ",\"" << c.text << "\")";
    }
  };

  RecordingPrinter() { advances.fill(10); }

  void SetTitle(std::string_view t) override { title = t; }
  const std::string& Title() const override { return title; }
  void SetFont(const TextFont& f) override {
    font = f;
    calls.push_back({"font", f});
  }
  const TextFont& Font() const override { return font; }
  void SetOrientation(TPrinterOrientation o) override {
    orientation = o;
    if (noPrinter) throw EPrinter("There is no default printer currently selected");
    calls.push_back({"orientation", o == TPrinterOrientation::poLandscape ? 1 : 0});
  }
  TPrinterOrientation Orientation() const override { return orientation; }
  bool Printing() const override { return printing; }
  void BeginDoc() override {
    if (printing) throw EPrinter("Printing in progress");
    if (qtDrawingNeeded) throw platform::QtDrawingNeeded();
    printing = true;
    calls.push_back({"begin"});
  }
  void NewPage() override { calls.push_back({"page"}); }
  void EndDoc() override {
    printing = false;
    if (refuseJob) throw EPrinter("The printer did not accept the job: refused");
    calls.push_back({"end"});
  }
  void Abort() noexcept override {
    if (!printing) return;
    printing = false;
    calls.push_back({"abort"});
  }
  int PageWidth() const override { return width; }
  int PageHeight() const override { return height; }
  TTextMetric TextMetrics() const override { return metric; }
  const std::array<int, 256>& Advances() const override { return advances; }
  void TextOut(int x, int y, std::string_view text) override {
    calls.push_back({"text", x, y, std::string(text)});
  }

  std::vector<Call> Texts() const {
    std::vector<Call> out;
    for (const Call& c : calls) {
      if (c.what == "text") out.push_back(c);
    }
    return out;
  }
  int Pages() const {
    int pages = 0;
    for (const Call& c : calls) pages += (c.what == "begin" || c.what == "page") ? 1 : 0;
    return pages;
  }

  std::string title;
  TextFont font;
  TPrinterOrientation orientation = TPrinterOrientation::poPortrait;
  bool printing = false;
  bool refuseJob = false;
  bool noPrinter = false;
  bool qtDrawingNeeded = false;  // the face is one only Qt draws
  int width = 1000;
  int height = 1000;
  TTextMetric metric{48, 10};  // a line with text is 48 + 2 = 50 high; TAB stops every 80
  std::array<int, 256> advances{};
  std::vector<Call> calls;
};

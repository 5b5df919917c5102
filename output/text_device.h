// The printer text device: lays written bytes out in lines and pages on the printer's canvas.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/printer.h"

class PrinterTextDevice {
 public:
  explicit PrinterTextDevice(TPrinter& printer) : printer_(printer) {}

  // Opening for writing begins a job on the printer.
  void Rewrite();
  // One write: gathered in the output buffer and laid out in pieces of its size.
  void Write(std::string_view bytes);
  // One write of the bytes followed by CR LF.
  void WriteLn(std::string_view bytes);
  // Lays out what is left and ends the job.
  void Close();

  static constexpr std::size_t kBufferSize = 128;

 private:
  void Put(std::string_view bytes);
  void Flush();
  void LayOut(std::string_view piece);
  void DrawRun(std::string_view run);
  void Tab();
  void NewLine();
  void NewPage();

  TPrinter& printer_;
  std::array<char, kBufferSize> buffer_{};
  std::size_t used_ = 0;
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  int lineHeight_ = 0;  // h: 0 until text is drawn on the current line
  TTextMetric metric_{};
  const std::array<int, 256>* advances_ = nullptr;
};

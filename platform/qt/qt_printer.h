// The printer object with Qt: the Qt-free printer, plus jobs drawn by Qt's PDF engine for faces
// the text canvas cannot draw and for the preview's rich text.
#pragma once

#include <functional>

#include "platform/cups/cups_printer.h"

class QFont;
class QPainter;

namespace platform {

class QtCupsPrinter final : public CupsPrinter {
 public:
  QtCupsPrinter();
  ~QtCupsPrinter() override;
  QtCupsPrinter(const QtCupsPrinter&) = delete;
  QtCupsPrinter& operator=(const QtCupsPrinter&) = delete;

  // Begins a job drawn by Qt's PDF engine whatever the canvas font, for drawing other than the
  // text device's (the preview's rich text); the same checks and errors as BeginDoc.
  void BeginQtDoc();
  // The painter of an open job drawn by Qt, in device units; null otherwise.
  QPainter* QtCanvas();

  // Called before a job is drawn by Qt when no application object exists yet, to make one.
  void SetApplicationMaker(std::function<void()> make) { makeApplication_ = std::move(make); }

 protected:
  // A face the text canvas cannot draw is drawn by Qt.
  void BeginFaceFallback() override { BeginQtDoc(); }
  void BetweenPages() override;

 private:
  struct QtJob;
  QFont CanvasFont() const;

  std::function<void()> makeApplication_;
};

}  // namespace platform

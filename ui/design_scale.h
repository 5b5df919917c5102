// The windows' designed pixels (96 dpi) on the screen at hand, and the dialog's designed font.
#pragma once

#include <QFont>
#include <QRect>

class QWidget;

namespace ui {

// Scales designed 96-dpi pixels by the logical dpi of the widget's screen.
class DesignScale {
 public:
  explicit DesignScale(const QWidget& widget);
  explicit DesignScale(double factor) : factor_(factor) {}
  int operator()(int designed) const;
  QRect Rect(int left, int top, int width, int height) const;
  double Factor() const { return factor_; }

 private:
  double factor_ = 1.0;
};

// "MS Sans Serif" at the designed character height in pixels, regular or bold. The face is a
// substitute that keeps the designed caption widths (see InstallDialogFontSubstitute).
QFont DesignFont(const DesignScale& scale, int pixelHeight, bool bold = false);

// Maps "MS Sans Serif" to Liberation Sans: at 11 pixels it gives the labels exactly their
// designed widths, where fontconfig's default sans is 10-20% wider and cuts captions.
void InstallDialogFontSubstitute();

}  // namespace ui

// DesignScale and the dialog's font.
#include "ui/design_scale.h"

#include <QWidget>
#include <cmath>

namespace ui {

DesignScale::DesignScale(const QWidget& widget) : factor_(widget.logicalDpiY() / 96.0) {}

int DesignScale::operator()(int designed) const {
  return static_cast<int>(std::lround(designed * factor_));
}

QRect DesignScale::Rect(int left, int top, int width, int height) const {
  // Edges are scaled rather than sizes, so neighbouring controls stay flush after rounding.
  const int l = (*this)(left), t = (*this)(top);
  return {l, t, (*this)(left + width) - l, (*this)(top + height) - t};
}

QFont DesignFont(const DesignScale& scale, int pixelHeight, bool bold) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(scale(pixelHeight));
  font.setBold(bold);
  return font;
}

void InstallDialogFontSubstitute() {
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
}

}  // namespace ui

// ImageBox: the logo's control.
#include "ui/image_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

ImageBox::ImageBox(const QPixmap& picture, double scale, QWidget* parent)
    : QWidget(parent), picture_(picture) {
  setFocusPolicy(Qt::NoFocus);  // a click on the logo leaves the focus where it was
  setAttribute(Qt::WA_TranslucentBackground);
  if (scale != 1.0 && !picture_.isNull()) {
    // Pixel art stays crisp: whole pixels grow, never blur.
    picture_ =
        picture_.scaled(picture_.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
}

void ImageBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);  // what does not fit the box is clipped by the widget
}

void ImageBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

}  // namespace ui

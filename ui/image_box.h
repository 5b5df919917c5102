// A picture control: draws its picture at its own size from the top-left corner, clipped.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace ui {

class ImageBox final : public QWidget {
  Q_OBJECT

 public:
  ImageBox(const QPixmap& picture, double scale, QWidget* parent);

 signals:
  void clicked();  // a left click released over the picture

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap picture_;
};

}  // namespace ui
